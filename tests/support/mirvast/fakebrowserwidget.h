#pragma once

#include <QWidget>
#include <interfaces/mirvast/ibrowserwidget.h>

class QLineEdit;
class QWebView;

namespace Velnor::TestSupport
{
	/** A browser tab: an address line above a page view. */
	class FakeBrowserWidget : public QWidget
							, public Mirvast::IBrowserWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Mirvast::IBrowserWidget)

		QLineEdit *UrlEdit_;
		QWebView *View_;
	public:
		explicit FakeBrowserWidget (QWidget *parent = nullptr);

		QWebView* GetView () const;
		QLineEdit* UrlEdit () const override;
	};

	/** A browser tab whose widget offers no IBrowserWidget. */
	class FakeBareBrowserWidget : public QWidget
	{
		Q_OBJECT

		QWebView *View_;
	public:
		explicit FakeBareBrowserWidget (QWidget *parent = nullptr);

		QWebView* GetView () const;
	};
}
