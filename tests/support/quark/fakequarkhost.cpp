#include "fakequarkhost.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <tests/support/qmldocument.h>

namespace Velnor::TestSupport
{
	FakeQuarkHost::FakeQuarkHost () = default;
	FakeQuarkHost::~FakeQuarkHost () = default;

	bool FakeQuarkHost::Load (const QuarkComponent& component)
	{
		View_ = std::make_unique<QQuickView> ();
		View_->setResizeMode (QQuickView::SizeViewToRootObject);
		Errors_.clear ();
		QObject::connect (View_->engine (),
				&QQmlEngine::warnings,
				[this] (const QList<QQmlError>& warnings) { Errors_ += warnings; });

		const auto context = View_->rootContext ();
		for (const auto& pair : component.ContextProps_)
			context->setContextProperty (pair.first, pair.second);
		for (const auto& pair : component.OwnedProps_)
			context->setContextProperty (pair.first, pair.second);
		for (const auto& pair : component.StaticProps_)
			context->setContextProperty (pair.first, pair.second);
		for (const auto& pair : component.ImageProviders_)
			View_->engine ()->addImageProvider (pair.first, pair.second);

		View_->setSource (component.Url_);
		Errors_ += View_->errors ();
		return View_->status () == QQuickView::Ready && Errors_.isEmpty ();
	}

	QQuickView* FakeQuarkHost::GetView () const
	{
		return View_.get ();
	}

	QQuickItem* FakeQuarkHost::GetRootItem () const
	{
		return View_ ? View_->rootObject () : nullptr;
	}

	QList<QQmlError> FakeQuarkHost::GetErrors () const
	{
		return Errors_;
	}

	QString FakeQuarkHost::GetErrorsText () const
	{
		QStringList texts;
		for (const auto& error : Errors_)
			texts << error.toString ();
		return texts.join ('\n');
	}

	QString FakeQuarkHost::InstallDocument (const QString& document)
	{
		return InstallQmlDocument (document);
	}
}
