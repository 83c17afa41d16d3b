#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

class QWidget;

namespace Velnor
{
	/** A web view of the web-browser component. */
	class IWebWidget
	{
	public:
		virtual ~IWebWidget () {}

		virtual void Load (const QUrl& url, const QString& title = {}) = 0;
		virtual void SetHtml (const QString& html, const QUrl& base = {}) = 0;
		virtual void SetNavBarVisible (bool visible) = 0;
		virtual void SetEverythingElseVisible (bool visible) = 0;
		virtual QWidget* Widget () = 0;
	};

	/** The web-browser component: makes web views owned by the caller. */
	class IWebBrowser
	{
	public:
		virtual ~IWebBrowser () {}

		virtual IWebWidget* GetWidget () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IWebBrowser, "org.Morvane.Velnor.IWebBrowser/1.0")
