/*
 * Builds the plug-in's settings, QML type, proxy and quark in Init and hands the dialog and the
 * quark to the host on request. The proxy works on the settings and the quark holds a plain
 * pointer to the proxy, so they are made in that order and taken down in reverse by the
 * destructor.
 */
#include "plugin.h"
#include <QIcon>
#include <QtQml>
#include <interfaces/apilevel.h>
#include <util/sys/paths.h>
#include <xsd/xmlsettingsdialog.h>
#include "droparea.h"
#include "quarkproxy.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Lumbrick
{
	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		// The quark and the dialog refer to the proxy and the settings.
		Quark_.reset ();
		XmlSettingsDialog_.reset ();
		QuarkProxy_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Settings_ = std::make_unique<XmlSettingsManager> ();
		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (Settings_.get (), "lumbricksettings.xml");

		qmlRegisterType<DropArea> ("org.VN.Lumbrick", 1, 0, "DropArea");

		QuarkProxy_ = std::make_unique<QuarkProxy> (proxy, *Settings_);
		Quark_ = std::make_shared<QuarkComponent> (Util::GetSysPathUrl (Util::SysPath::QML,
					"lumbrick", "LumbrickQuark.qml"));
		Quark_->ContextProps_.append ({ "Lumbrick_Proxy", QuarkProxy_.get () });
	}

	void Plugin::SecondInit ()
	{
	}

	// Frees nothing: a quark may still be on show and use the proxy, which goes with the
	// destructor.
	void Plugin::Release ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Lumbrick";
	}

	QString Plugin::GetName () const
	{
		return "Lumbrick";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Provides a quark for handling image and text droppend onto it via other data filter plugins.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	QuarkComponents_t Plugin::GetComponents () const
	{
		// Before Init the list is empty instead of holding a null quark.
		return Quark_ ? QuarkComponents_t { Quark_ } : QuarkComponents_t {};
	}
}
