/*
 * Shows HTML through one of two browsers, with Internal_ telling which one is present: the text
 * browser when true, the web view when false. The constructor starts with the text browser, and
 * Construct may replace it. Content is not carried over on a switch, so HTML has to be set after
 * Construct.
 */
#include "selectablebrowser.h"
#include <QTextBrowser>
#include <QVBoxLayout>
#include <interfaces/iwebbrowser.h>

namespace Velnor::Util
{
	SelectableBrowser::SelectableBrowser (QWidget *parent)
	: QWidget { parent }
	{
		const auto lay = new QVBoxLayout { this };
		lay->setContentsMargins (0, 0, 0, 0);
		setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
		PrepareInternal ();
	}

	SelectableBrowser::~SelectableBrowser ()
	{
		// Deleting the browsers while this widget still exists takes them out of its child list,
		// so QWidget does not delete them again.
		ExternalBrowser_.reset ();
		InternalBrowser_.reset ();
	}

	void SelectableBrowser::Construct (IWebBrowser *browser)
	{
		// No browser, or a browser that gives no widget, leads back to a new, empty text browser.
		std::unique_ptr<IWebWidget> widget { browser ? browser->GetWidget () : nullptr };
		if (!widget)
		{
			ExternalBrowser_.reset ();
			PrepareInternal ();
			return;
		}

		// The flag and both pointers must change together, since the other methods use the chosen
		// pointer without a null check.
		Internal_ = false;
		InternalBrowser_.reset ();
		ExternalBrowser_ = std::move (widget);
		layout ()->addWidget (ExternalBrowser_->Widget ());
	}

	void SelectableBrowser::SetHtml (const QString& html, const QUrl& base)
	{
		if (Internal_)
			InternalBrowser_->setHtml (html);
		else
			ExternalBrowser_->SetHtml (html, base);
	}

	void SelectableBrowser::SetNavBarVisible (bool visible)
	{
		// The text browser has no such bar. The request is not remembered, so it has to be
		// repeated after a web view is set up.
		if (!Internal_)
			ExternalBrowser_->SetNavBarVisible (visible);
	}

	void SelectableBrowser::SetEverythingElseVisible (bool visible)
	{
		if (!Internal_)
			ExternalBrowser_->SetEverythingElseVisible (visible);
	}

	void SelectableBrowser::PrepareInternal ()
	{
		Internal_ = true;

		InternalBrowser_ = std::make_unique<QTextBrowser> (this);
		InternalBrowser_->setOpenExternalLinks (true);
		InternalBrowser_->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
		layout ()->addWidget (InternalBrowser_.get ());
	}
}
