// Fills the scrobbler's store with arbitrary keys and values (the input split at NUL bytes
// into key and value fields, see Fuzz::FillSettings) and loads the accounts list from it, as
// the plug-in's second stage does. No more rows are loaded than the store holds entries, each
// row is announced once, and the list saved (as after a removal of nothing) loads again as it
// was.
//
// The list is "Accounts/<n>/Service" and "Accounts/<n>/Login", with "Accounts/size".
#include <cstdint>
#include <memory>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <plugins/tollamer/accountsmanager.h>
#include <plugins/tollamer/servicecatalogue.h>
#include <util/util/settingsstorefile.h>
#include <xsd/namedsettingsmanager.h>
#include "../fuzzsupport.h"

using namespace Velnor;
using namespace Velnor::Tollamer;

namespace
{
	ServiceCatalogue *Catalogue = nullptr;

	std::unique_ptr<QSettings> OpenStore ()
	{
		return Util::OpenSettingsStore ("Fuzz", Util::NamedSettingsManager::GetStoreName ("Tollamer"));
	}

	QStringList Rows (const AccountsManager& accounts)
	{
		QStringList result;
		const auto model = accounts.GetModel ();
		for (int i = 0; i < model->rowCount (); ++i)
		{
			VELNOR_FUZZ_CHECK (!(model->item (i, 0)->flags () & Qt::ItemIsEditable));
			VELNOR_FUZZ_CHECK (!(model->item (i, 1)->flags () & Qt::ItemIsEditable));
			result << model->item (i, 0)->text () + '\n' + model->item (i, 1)->text ();
		}
		return result;
	}

	QStringList Load (AccountsManager& accounts)
	{
		int announced = 0;
		QObject::connect (&accounts, &AccountsManager::accountAdded, [&announced] { ++announced; });
		accounts.LoadAccounts ();
		const auto& rows = Rows (accounts);
		VELNOR_FUZZ_CHECK (announced == rows.size ());
		return rows;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (&Fuzz::DropMessages);
	// Every input writes the store.
	Fuzz::PlaceConfigHomeInMemory ();
	QCoreApplication::setOrganizationName ("Fuzz");
	QCoreApplication::setApplicationName ("Velnor");
	Catalogue = new ServiceCatalogue { ServiceCatalogue::DefaultKey, ServiceCatalogue::DefaultHandshakeUrl };
	Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Fuzz::RequireInitialised ();

	int present = 0;
	{
		const auto settings = OpenStore ();
		settings->clear ();
		Fuzz::FillSettings (*settings, Fuzz::SplitArguments (data, size));
		settings->beginGroup ("Accounts");
		present = settings->childGroups ().size ();
	}

	QStringList rows;
	{
		AccountsManager accounts { *Catalogue };
		rows = Load (accounts);
		VELNOR_FUZZ_CHECK (rows.size () <= present);
		VELNOR_FUZZ_CHECK (QMetaObject::invokeMethod (&accounts, "removeRequested",
				Q_ARG (QString, "AccountsView"), Q_ARG (QModelIndexList, {})));
	}
	AccountsManager accounts { *Catalogue };
	VELNOR_FUZZ_CHECK (Load (accounts) == rows);
	return 0;
}
