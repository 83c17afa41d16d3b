/*
 * Builds two kinds of tab around a web view, one with a line edit above it and one without. The
 * children have the tab as their parent, so they are deleted with it and the pointers from the
 * getters last no longer than the tab.
 */
#include "fakebrowserwidget.h"
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWebView>

namespace Velnor::TestSupport
{
	FakeBrowserWidget::FakeBrowserWidget (QWidget *parent)
	: QWidget { parent }
	, UrlEdit_ { new QLineEdit { this } }
	, View_ { new QWebView { this } }
	{
		const auto lay = new QVBoxLayout { this };
		lay->setContentsMargins (0, 0, 0, 0);
		lay->addWidget (UrlEdit_);
		lay->addWidget (View_, 1);
		UrlEdit_->setObjectName ("UrlEdit");
	}

	QWebView* FakeBrowserWidget::GetView () const
	{
		return View_;
	}

	QLineEdit* FakeBrowserWidget::UrlEdit () const
	{
		return UrlEdit_;
	}

	FakeBareBrowserWidget::FakeBareBrowserWidget (QWidget *parent)
	: QWidget { parent }
	, View_ { new QWebView { this } }
	{
		const auto lay = new QVBoxLayout { this };
		lay->setContentsMargins (0, 0, 0, 0);
		lay->addWidget (View_, 1);
	}

	QWebView* FakeBareBrowserWidget::GetView () const
	{
		return View_;
	}
}
