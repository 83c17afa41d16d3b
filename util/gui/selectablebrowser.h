#pragma once

#include <memory>
#include <QUrl>
#include <QWidget>
#include "guiconfig.h"

class QTextBrowser;

namespace Velnor
{
	class IWebBrowser;
	class IWebWidget;
}

namespace Velnor::Util
{
	/** Shows HTML in a web view when a web browser gives one, otherwise in a text browser. */
	class UTIL_GUI_API SelectableBrowser : public QWidget
	{
		Q_OBJECT

		bool Internal_ = true;
		std::unique_ptr<QTextBrowser> InternalBrowser_;
		std::unique_ptr<IWebWidget> ExternalBrowser_;
	public:
		explicit SelectableBrowser (QWidget *parent = nullptr);
		~SelectableBrowser () override;

		void Construct (IWebBrowser *browser);

		void SetHtml (const QString& html, const QUrl& base = {});
		void SetNavBarVisible (bool visible);
		void SetEverythingElseVisible (bool visible);

		void PrepareInternal ();
	};
}
