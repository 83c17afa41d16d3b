// The web view's find call, in a module of its own that the web find bar loads when it
// first searches (see findnotificationwk.cpp): the GUI library, and the program that links
// it, need not map the web engine at start.
#include <QWebPage>
#include <QWebView>

extern "C" Q_DECL_EXPORT bool velnor_find_in_web_view (QWebView *view,
		const QString& text, QWebPage::FindFlags flags)
{
	return view->page ()->findText (text, flags);
}
