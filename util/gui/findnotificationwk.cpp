#include "findnotificationwk.h"
#include <QWebView>
#include <util/sll/slotclosure.h>

namespace Velnor::Util
{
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
		return WebView_->page ()->findText (text, flags);
	}
}
