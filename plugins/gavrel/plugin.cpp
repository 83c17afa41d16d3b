/*
 * Sets up the certificate store and the settings page when the host calls Init, then answers the
 * page's buttons by opening windows. The plug-in owns the store, while each window deletes itself
 * on close, so the lists hold only weak pointers to them. Whatever drops the store calls
 * CloseWindows first, because an open ManagerDialog keeps the raw pointer it was given.
 */
#include "plugin.h"
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <util/util/signature.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "acceptedrejecteddialog.h"
#include "manager.h"
#include "managerdialog.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Gavrel
{
	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		CloseWindows ();
		delete Manager_;
		XmlSettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Proxy_ = proxy;
		Util::InstallTranslator ("gavrel");

		CloseWindows ();
		delete Manager_;
		Manager_ = nullptr;
		Manager_ = new Manager;

		Settings_ = std::make_unique<XmlSettingsManager> ();
		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (Settings_.get (), "gavrelsettings.xml");
		connect (XmlSettingsDialog_.get (),
				&Util::XmlSettingsDialog::pushButtonClicked,
				this,
				&Plugin::handleSettingsButton);
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
		CloseWindows ();
		delete Manager_;
		Manager_ = nullptr;
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Gavrel";
	}

	QString Plugin::GetName () const
	{
		return "Gavrel";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("SSL certificates manager.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	Manager* Plugin::GetManager () const
	{
		return Manager_;
	}

	void Plugin::handleSettingsButton (const QString& name)
	{
		QDialog *window = nullptr;
		if (name == "AcceptedRejected")
		{
			const auto editor = new AcceptedRejectedDialog;
			ExceptionsEditors_ << editor;
			window = editor;
		}
		else if (name == "Certificates")
		{
			// Null before Init and after Release. The exceptions editor takes no store, so only
			// this branch needs the check.
			if (!Manager_)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "no certificate store before initialisation";
				return;
			}
			const auto dialog = new ManagerDialog { Manager_ };
			ManagerDialogs_ << dialog;
			window = dialog;
		}
		else
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown button"
					<< name;
			return;
		}

		window->setAttribute (Qt::WA_DeleteOnClose);
		window->show ();
	}

	void Plugin::CloseWindows ()
	{
		// std::exchange empties the member list before the loop starts, so a second call finds
		// nothing to delete. A window closed earlier has left a null QPointer here, and deleting
		// null does nothing.
		for (const auto& dialog : std::exchange (ManagerDialogs_, {}))
			delete dialog.data ();
		for (const auto& editor : std::exchange (ExceptionsEditors_, {}))
			delete editor.data ();
	}
}
