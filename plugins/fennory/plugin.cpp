/*
 * Runs the server according to the settings and shows its state in the settings page. Init()
 * builds the settings first, then the address list and the dialog that use them, and last applies
 * EnableServer. From then on handleEnableServerChanged() starts or drops the server, and
 * reapplyAddresses() restarts a running one when the address list changes. Both follow a start or
 * stop with UpdateServedAt(), so the label matches Server_.
 */
#include "plugin.h"
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <interfaces/apilevel.h>
#include <util/network/addresses.h>
#include <util/util/translator.h>
#include <util/xsd/addressesmodelmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include "server.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Fennory
{
	namespace
	{
		constexpr int DefaultPort = 14801;
	}

	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		XSD_.reset ();
		Server_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr)
	{
		Util::InstallTranslator ("fennory");
		// The type's own functions from a library that outlives this module: the settings
		// cache keeps the stored list after the module is unloaded.
		Util::RegisterAddrListType ();
		Util::AddressesModelManager::RegisterTypes ();

		Settings_ = std::make_unique<XmlSettingsManager> ();

		AddrMgr_ = new Util::AddressesModelManager { Settings_.get (), DefaultPort, this };
		connect (AddrMgr_,
				&Util::AddressesModelManager::addressesChanged,
				this,
				&Plugin::reapplyAddresses);

		XSD_ = std::make_shared<Util::XmlSettingsDialog> ();
		XSD_->RegisterObject (Settings_.get (), "fennorysettings.xml");
		XSD_->SetDataSource ("AddressesDataView", AddrMgr_->GetModel ());
		ServedAt_ = new QLabel;
		ServedAt_->setObjectName ("ServedAtLabel");
		ServedAt_->setWordWrap (true);
		ServedAt_->setAlignment (Qt::AlignLeft | Qt::AlignTop);
		ServedAt_->setTextInteractionFlags (Qt::TextBrowserInteraction);
		ServedAt_->setOpenExternalLinks (true);
		XSD_->SetCustomWidget ("ServedAt", ServedAt_);

		// Registering is for later changes; the direct call applies the value that is stored
		// already.
		Settings_->RegisterObject ("EnableServer", this, "handleEnableServerChanged");
		handleEnableServerChanged ();
		// With the setting off the handler returns early and leaves the label without text, so it
		// is set here too.
		UpdateServedAt ();
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Fennory";
	}

	void Plugin::Release ()
	{
		Server_.reset ();
		// UpdateServedAt() does nothing once this is null.
		ServedAt_ = nullptr;
		XSD_.reset ();
		// The address manager was given a raw pointer to the settings, so it is deleted before
		// they go and not left to its QObject parent, which would delete it later.
		delete AddrMgr_;
		AddrMgr_ = nullptr;
		Settings_.reset ();
	}

	QString Plugin::GetName () const
	{
		return "Fennory";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Share your files over local network via HTTP.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XSD_;
	}

	std::shared_ptr<Server> Plugin::GetServer () const
	{
		return Server_;
	}

	XmlSettingsManager* Plugin::GetSettingsManager () const
	{
		return Settings_.get ();
	}

	Util::AddressesModelManager* Plugin::GetAddressesManager () const
	{
		return AddrMgr_;
	}

	void Plugin::handleEnableServerChanged ()
	{
		const bool enable = Settings_->property ("EnableServer").toBool ();
		if (enable == static_cast<bool> (Server_))
			return;

		if (Server_)
		{
			Server_.reset ();
			UpdateServedAt ();
			return;
		}

		StartServer ();
	}

	void Plugin::StartServer ()
	{
		// The addresses are read at each start, so changes made while the server was off take
		// effect now.
		Server_ = std::make_shared<Server> (AddrMgr_->GetAddresses ());
		Server_->Start ();
		UpdateServedAt ();
	}

	void Plugin::UpdateServedAt ()
	{
		if (!ServedAt_)
			return;

		if (!Server_)
		{
			ServedAt_->setText (tr ("The server is off."));
			return;
		}

		// A server can run with no URL to show, which is told apart from being off.
		const auto& urls = Server_->GetUrls ();
		if (urls.isEmpty ())
		{
			ServedAt_->setText (tr ("The server is on, but it listens on none of the addresses."));
			return;
		}

		QStringList links;
		for (const auto& url : urls)
		{
			const auto& text = url.toString ().toHtmlEscaped ();
			links << QString { "<a href=\"%1\">%1</a>" }.arg (text);
		}
		ServedAt_->setText (tr ("The home directory is served at:") + "<br/>" + links.join ("<br/>"));
	}

	void Plugin::reapplyAddresses ()
	{
		if (!Server_)
			return;

		Server_->Stop ();
		Server_.reset ();
		UpdateServedAt ();

		// The nested loop lets 100 ms pass between stopping the old server and starting the new
		// one, with events still handled meanwhile.
		QEventLoop loop;
		QTimer::singleShot (100, &loop, &QEventLoop::quit);
		loop.exec ();

		StartServer ();
	}
}
