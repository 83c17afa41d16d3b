/*
 * Builds the popup in a fixed order: fill the model, find the document, give the engine what the
 * document uses, load it, and connect the root object's signals. Both failure paths queue the
 * deletion and return early, so the caller still receives a valid pointer, but only until control
 * is back in the event loop.
 */
#include "unhidelistviewbase.h"
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtDebug>
#include <util/sys/paths.h>
#include <util/util/signature.h>
#include <util/gui/unhoverdeletemixin.h>
#include "colorthemeproxy.h"
#include "themeimageprovider.h"
#include "unhidelistmodel.h"

namespace Velnor::Util
{
	UnhideListViewBase::UnhideListViewBase (const ICoreProxy_ptr& proxy,
			const ModelFiller_f& filler, QWidget *parent)
	: QQuickWidget { parent }
	, Model_ { new UnhideListModel { this } }
	{
		new UnhoverDeleteMixin { this, SLOT (deleteLater ()) };

		// Called before the file check, so it runs even for a view that is about to go.
		filler (Model_);

		const auto& file = GetSysPath (SysPath::QML, "common", "UnhideListView.qml");
		if (file.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "file not found";
			deleteLater ();
			return;
		}

		setStyleSheet ("background: transparent");
		setWindowFlags (Qt::ToolTip);
		setAttribute (Qt::WA_TranslucentBackground);

		for (const auto& cand : GetPathCandidates (SysPath::QML, {}))
			engine ()->addImportPath (cand);

		// These names and the image provider must exist before setSource (), because bindings are
		// evaluated while the document loads.
		rootContext ()->setContextProperty ("unhideListModel", Model_);
		rootContext ()->setContextProperty ("colorProxy",
				new ColorThemeProxy { proxy->GetColorThemeManager (), this });
		// The engine takes ownership of the provider.
		engine ()->addImageProvider ("ThemeIcons", new ThemeImageProvider { proxy });

		setSource (QUrl::fromLocalFile (file));

		// A document that failed to load could never ask to close.
		const auto root = rootObject ();
		if (!root)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot load"
					<< file
					<< errors ();
			deleteLater ();
			return;
		}

		// The root's signals are declared in QML and unknown to the C++ compiler, so they can only
		// be connected by name.
		connect (root,
				SIGNAL (closeRequested ()),
				this,
				SLOT (deleteLater ()));
		connect (root,
				SIGNAL (itemUnhideRequested (QString)),
				this,
				SIGNAL (itemUnhideRequested (QString)));
	}

	void UnhideListViewBase::SetItems (const QList<QStandardItem*>& items)
	{
		for (const auto item : items)
			Model_->appendRow (item);
	}
}
