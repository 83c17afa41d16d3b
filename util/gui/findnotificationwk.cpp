/*
 * Carries out the find bar's searches in a web view through a function loaded from a separate
 * module. PreviousFindText_ holds the text whose matches are highlighted, and empty means that no
 * search is in progress. handleNext refreshes the highlights when the text differs from it and
 * then selects the next match; closing the bar resets both.
 */
#include "findnotificationwk.h"
#include <QWebView>
#include <QtDebug>
#include <util/sll/slotclosure.h>
#include <util/sys/librarydir.h>

namespace Velnor::Util
{
	namespace
	{
		using FindInWebView_f = bool (*) (QWebView*, const QString&, QWebPage::FindFlags);

		// The one call into the web engine lives in a module beside this library, loaded
		// at the first search: only a program that has a web view maps the engine.
		FindInWebView_f GetFindInWebView ()
		{
			// Resolved once per process. A failure is kept as well: the warning appears once and
			// later searches get null without another attempt.
			static const auto function = [] () -> FindInWebView_f
			{
				QString error;
				// The cast is unchecked, so the exported function must keep exactly the signature
				// of FindInWebView_f.
				const auto found = reinterpret_cast<FindInWebView_f> (ResolveInLibraryDir (
						"libvelnor-util-gui-wk-qt5.so", "velnor_find_in_web_view", &error));
				if (!found)
					qWarning () << Q_FUNC_INFO << "cannot load the web find module:" << error;
				return found;
			} ();
			return function;
		}
	}

	FindNotificationWk::FindNotificationWk (const ICoreProxy_ptr& proxy, QWebView *view)
	: FindNotification { proxy, view }
	, WebView_ { view }
	{
		new SlotClosure<NoDeletePolicy>
		{
			[this]
			{
				if (PreviousFindText_.isEmpty ())
					return;
				// A search in progress goes on in the new page.
				ClearFindResults ();
				// PreviousFindText_ has just been cleared, so handleNext takes the field's text as
				// new and highlights it in the loaded page too.
				findNext ();
			},
			view,
			SIGNAL (loadFinished (bool)),
			this
		};
	}

	QWebPage::FindFlags FindNotificationWk::ToPageFlags (FindFlags flags)
	{
		QWebPage::FindFlags result;
		if (flags & CaseSensitive)
			result |= QWebPage::FindCaseSensitively;
		if (flags & SearchBackwards)
			result |= QWebPage::FindBackward;
		if (flags & WrapAround)
			result |= QWebPage::FindWrapsAroundDocument;
		return result;
	}

	void FindNotificationWk::ClearFindResults ()
	{
		PreviousFindText_.clear ();
		// In WebKit, an empty text with the highlight flag removes the existing highlights.
		FindInPage ({}, QWebPage::HighlightAllOccurrences);
	}

	void FindNotificationWk::reject ()
	{
		FindNotification::reject ();
		ClearFindResults ();
	}

	void FindNotificationWk::handleNext (const QString& text, FindFlags flags)
	{
		const auto pageFlags = ToPageFlags (flags);
		// A new text takes three calls: remove the old highlights, mark all matches, then select
		// one below. Repeating the same text needs only the last call, which moves on to the next
		// match.
		if (text != PreviousFindText_)
		{
			FindInPage ({}, pageFlags | QWebPage::HighlightAllOccurrences);
			FindInPage (text, pageFlags | QWebPage::HighlightAllOccurrences);
			PreviousFindText_ = text;
		}

		SetSuccessful (FindInPage (text, pageFlags));
	}

	bool FindNotificationWk::FindInPage (const QString& text, QWebPage::FindFlags flags)
	{
		// Without the module each search counts as failed, which colours the field red.
		const auto find = GetFindInWebView ();
		return find && find (WebView_, text, flags);
	}
}
