#include "plugin.h"
#include <QIcon>
#include <QNetworkRequest>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <util/network/localeentry.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "acceptlangwidget.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Skelvin
{
	const QString Plugin::SettingsDescription = "skelvinsettings.xml";

	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		XmlSettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr)
	{
		// Before the settings are read: the stored list names the type.
		RegisterLocaleEntryTypes ();
		Util::InstallTranslator ("skelvin");
		InitSettings (SettingsDescription);
	}

	void Plugin::InitSettings (const QString& description)
	{
		Settings_ = std::make_unique<XmlSettingsManager> ();

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (Settings_.get (), description);

		auto widget = std::make_unique<AcceptLangWidget> (*Settings_);
		XmlSettingsDialog_->SetCustomWidget ("AcceptLangWidget", widget.get ());
		Widget_ = widget.release ();
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Skelvin";
	}

	QString Plugin::GetName () const
	{
		return "Skelvin";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Provides fine-grained tuning for the Accept-Language HTTP header.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_CORE };
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	AcceptLangWidget* Plugin::GetAcceptLangWidget () const
	{
		return Widget_;
	}

	void Plugin::hookNAMCreateRequest (IHookProxy_ptr proxy,
			QNetworkAccessManager*,
			QNetworkAccessManager::Operation*,
			QIODevice**)
	{
		auto request = proxy->GetValue ("request").value<QNetworkRequest> ();
		if (!request.url ().scheme ().startsWith ("http") || !Widget_)
			return;

		auto value = Widget_->GetLocaleString ().toUtf8 ();
		// Qt puts its own list (the system's languages) into a request without the header
		// or with an empty one. No language asked for is any language, which is what a
		// request without the header says.
		if (value.isEmpty ())
			value = "*";
		request.setRawHeader ("Accept-Language", value);
		proxy->SetValue ("request", QVariant::fromValue (request));
	}
}
