/*
 * Sets up the spell checking service and its settings page, and hands out checkers. Init builds
 * things in order of need: the settings, the dialog over them, then the dictionaries manager,
 * whose two models feed the page. The checkers and the page share that one manager, so a tick on
 * the page can reach checkers already handed out. The page's install button becomes an entity for
 * other plugins, with a message box as the fallback.
 */
#include "plugin.h"
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTreeView>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/core/ientitymanager.h>
#include <util/gui/fitcolumns.h>
#include <util/sys/paths.h>
#include <util/util/stringsettype.h>
#include <util/util/translator.h>
#include <util/xpc/util.h>
#include <xsd/xmlsettingsdialog.h>
#include "checker.h"
#include "knowndictsmanager.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Wendmark
{
	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		// Lets go of the dialog while the settings and the models it shows still exist.
		XmlSettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("wendmark");
		// The learnt words' type from a library that outlives this module: the settings
		// cache keeps the stored set after the module is unloaded.
		Util::RegisterStringSetType ();

		Proxy_ = proxy;
		Settings_ = std::make_unique<XmlSettingsManager> ();

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (Settings_.get (), "wendmarksettings.xml");
		connect (XmlSettingsDialog_.get (),
				&Util::XmlSettingsDialog::pushButtonClicked,
				this,
				&Plugin::handlePushButtonClicked);

		// absolutePath gives no trailing slash, but the manager joins directory and language
		// directly and needs one.
		const auto& localPath = Util::CreateIfNotExists ("data/dicts/myspell").absolutePath () + "/";
		KnownMgr_ = new KnownDictsManager { *Settings_, localPath, KnownDictsManager::GetDefaultSystemPaths () };
		// The manager's constructor takes no parent; from here on the plugin owns it and deletes
		// it as a child.
		KnownMgr_->setParent (this);

		// The manager refills these same model objects on changes, so the page needs them set just
		// once.
		XmlSettingsDialog_->SetDataSource ("Dictionaries", KnownMgr_->GetModel ());
		XmlSettingsDialog_->SetDataSource ("PrimaryLanguage", KnownMgr_->GetEnabledModel ());
		// The page's one tree: the dictionaries.
		if (const auto view = XmlSettingsDialog_->findChild<QTreeView*> ())
			Util::FitColumnsOnFirstShow (view, { 0, 1, 2 });
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Wendmark";
	}

	QString Plugin::GetName () const
	{
		return "Wendmark";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Spellchecker service module for other plugins to use.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	// Needs Init to have run, as KnownMgr_ is null before it. Each call makes a separate checker,
	// which the caller shares ownership of.
	ISpellChecker_ptr Plugin::CreateSpellChecker ()
	{
		return std::make_shared<Checker> (KnownMgr_);
	}

	KnownDictsManager* Plugin::GetKnownDictsManager () const
	{
		return KnownMgr_;
	}

	XmlSettingsManager* Plugin::GetSettingsManager () const
	{
		return Settings_.get ();
	}

	void Plugin::handlePushButtonClicked (const QString& name)
	{
		if (name != "InstallDicts")
		{
			qWarning () << Q_FUNC_INFO
					<< "unknown button"
					<< name;
			return;
		}

		// The request names no receiver: the mime type and the tag describe what is wanted, and
		// the entity manager looks for a plugin to take it.
		auto entity = Util::MakeEntity ("ListPackages",
				{},
				UserAction,
				"x-velnor/package-manager-action");
		entity.Additional_ ["Tags"] = QStringList { "dicts" };
		const auto em = Proxy_->GetEntityManager ();
		// One that could take it may have been refused by the user in the core's choice.
		if (em->HandleEntity (entity, nullptr) || em->CouldHandle (entity))
			return;

		const auto box = new QMessageBox { QMessageBox::Information,
				"Velnor",
				tr ("No plug-in can install dictionaries."),
				QMessageBox::Ok,
				XmlSettingsDialog_->window () };
		// cleanPath removes the trailing slash, so the path reads well before the full stop:
		// ".../myspell." and not ".../myspell/.".
		box->setInformativeText (tr ("Install them with the system's package manager "
				"(on Debian: the hunspell-<language> packages), or put a dictionary's .dic "
				"and .aff files into %1.").arg (QDir::toNativeSeparators (QDir::cleanPath (KnownMgr_->GetLocalPath ()))));
		box->setAttribute (Qt::WA_DeleteOnClose);
		// Window-modal without a loop of its own: the click that asked is still being handled.
		box->open ();
	}
}
