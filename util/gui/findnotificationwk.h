#pragma once

#include <QWebPage>
#include "findnotification.h"
#include "guiconfig.h"

class QWebView;

namespace Velnor::Util
{
	/** The find bar of a web view: selects the next match and highlights
	 * every match of the text; a page load repeats a search in progress.
	 */
	class UTIL_GUI_API FindNotificationWk : public FindNotification
	{
		QWebView * const WebView_;
		QString PreviousFindText_;
	public:
		FindNotificationWk (const ICoreProxy_ptr& proxy, QWebView *view);

		static QWebPage::FindFlags ToPageFlags (FindFlags flags);

		/** Drops the highlights.
		 */
		void ClearFindResults ();

		void reject () override;
	protected:
		void handleNext (const QString& text, FindFlags flags) override;

		/** One search in the page.
		 */
		virtual bool FindInPage (const QString& text, QWebPage::FindFlags flags);
	};
}
