// Shows a certificate manager window (system tab with a disabled certificate selected,
// or with "--local" the local tab) or, with "--exceptions", the editor of remembered SSL
// decisions, and saves what the screen shows of it: run it under Xvfb with a window
// manager (docs/gavrel-*.png), each in a home of its own. Usage: shots <file.png> [--local|--exceptions]
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <util/network/sslexceptionkeys.h>
#include <util/util/settingsstorefile.h>
#include <tests/support/opensslpeer.h>
#include <plugins/gavrel/acceptedrejecteddialog.h>
#include <plugins/gavrel/certsmodel.h>
#include <plugins/gavrel/manager.h>
#include <plugins/gavrel/managerdialog.h>

using namespace Velnor;
using namespace Velnor::Gavrel;

namespace
{
	bool Save (QWidget& window, const QString& out)
	{
		window.show ();
		if (!QTest::qWaitForWindowExposed (&window))
			return false;
		QTest::qWait (500);
		const auto& area = window.frameGeometry ().adjusted (-10, -10, 10, 10);
		return window.screen ()->grabWindow (0, area.x (), area.y (), area.width (), area.height ()).save (out);
	}
}

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	if (argc < 2)
		return 2;
	const QString out = argv [1];
	const QString mode = argc > 2 ? argv [2] : "";

	if (mode == "--exceptions")
	{
		const auto settings = Util::OpenSettingsStore ("Morvane", "Velnor");
		settings->beginGroup ("SSL exceptions");
		settings->remove ("");
		for (const auto& [url, allowed] : std::initializer_list<std::pair<QString, bool>> {
				{ "https://intranet.example.org:8443/wiki/Start", true },
				{ "https://127.0.0.1:4433/status", false },
				{ "Mail.example.net", true },
				{ "mirror.example.com", false } })
			settings->setValue (Util::EncodeSslExceptionKey (Util::GetSslExceptionResource (QUrl { url })), allowed);
		settings->endGroup ();
		settings->sync ();

		AcceptedRejectedDialog dialog;
		const auto view = dialog.findChild<QTreeView*> ("View_");
		dialog.show ();
		view->selectionModel ()->select (view->model ()->index (1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
		return Save (dialog, out) ? 0 : 1;
	}

	QTemporaryDir dir;
	TestSupport::OpensslCerts certs { dir.path () };
	Manager manager;
	manager.AddCerts ({
			certs.MakeCa ("one", "/O=Example Corp/OU=IT/CN=Example Corp Internal CA"),
			certs.MakeCa ("two", "/O=Example Corp/CN=Example Corp Build CA"),
			certs.MakeCa ("three", "/O=Home Lab/CN=Router Root") });

	ManagerDialog dialog { &manager };
	const auto system = manager.GetSystemModel ();
	const auto tree = dialog.findChild<QTreeView*> ("SystemTree_");
	const auto& group = system->index (2, 0);
	const auto& cert = system->index (0, 0, group);
	// Two disabled: the selected one and one drawn in the disabled colour.
	for (const auto& index : { cert, system->index (2, 0, group) })
		manager.ToggleBlacklist (index.data (CertsModel::CertificateRole).value<QSslCertificate> (), true);
	tree->expand (system->index (0, 0));
	tree->expand (group);
	tree->selectionModel ()->select (cert, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

	if (mode == "--local")
	{
		dialog.findChild<QTabWidget*> ("tabWidget")->setCurrentIndex (1);
		const auto local = dialog.findChild<QTreeView*> ("LocalTree_");
		local->expandAll ();
		local->selectionModel ()->select (manager.GetLocalModel ()->index (0, 0),
				QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
	}
	return Save (dialog, out) ? 0 : 1;
}
