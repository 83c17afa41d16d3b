// Arbitrary text arrives from a contact with whom a private conversation is
// established; the handler must neither crash nor show OTR data as plain text
// it could not read.
#include <cstdlib>
#include <memory>
#include <QApplication>
#include <QAction>
#include <QTemporaryDir>
#include <plugins/tolvek/vossic/otrhandler.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimhostplugin.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <tests/support/tolvek/fakeimwire.h>
#include <util/sys/paths.h>

using namespace Velnor;
using namespace Velnor::TestSupport;
using namespace Velnor::Tolvek::Vossic;

namespace
{
	class HookShim : public QObject
	{
		Q_OBJECT
	public:
		OtrHandler *H_ = nullptr;
	public slots:
		void hookMessageCreated (Velnor::IHookProxy_ptr proxy, QObject*, QObject *message)
		{
			H_->HandleMessageCreated (proxy, qobject_cast<Tolvek::IMessage*> (message));
		}

		void hookGotMessage (Velnor::IHookProxy_ptr proxy, QObject *message)
		{
			H_->HandleGotMessage (proxy, message);
		}

		void hookEntryActionsRequested (Velnor::IHookProxy_ptr proxy, QObject *entry)
		{
			H_->HandleEntryActionsRequested (proxy, entry);
		}
	};

	struct World
	{
		QTemporaryDir Home_;
		FakeImHostPlugin Plugin_ { "org.Velnor.Test.TolvekHost" };
		std::shared_ptr<FakeCoreProxy> Core_ = std::make_shared<FakeCoreProxy> ();
		std::unique_ptr<OtrHandler> Alice_;
		std::unique_ptr<OtrHandler> Bob_;
		HookShim AliceShim_;
		HookShim BobShim_;
		FakeImEntry *BobAtAlice_ = nullptr;

		World ()
		{
			qputenv ("HOME", Home_.path ().toUtf8 ());
			Plugin_.BuildPairedWorld ();
			const auto a = Plugin_.GetHost ();
			const auto b = Plugin_.GetPeer ();
			BobAtAlice_ = a->GetAccounts ().first ()->FindEntry ("bob@example.org");
			for (const auto& dir : { "tolvek/otr-a/", "tolvek/otr-b/" })
				QFile::copy (VELNOR_OTR_TEST_KEYS, Util::CreateIfNotExists (dir).absoluteFilePath ("privkey"));
			Alice_ = std::make_unique<OtrHandler> (Core_, a->GetProxy (), "tolvek/otr-a/");
			Bob_ = std::make_unique<OtrHandler> (Core_, b->GetProxy (), "tolvek/otr-b/");
			AliceShim_.H_ = Alice_.get ();
			BobShim_.H_ = Bob_.get ();
			a->AddPlugin (&AliceShim_);
			b->AddPlugin (&BobShim_);

			qobject_cast<QAction*> (a->EntryActions (BobAtAlice_).first ())->trigger ();
			for (int i = 0; i < 100000 && (Plugin_.GetWire ()->Pending () ||
					!a->Shown (BobAtAlice_).join ('\n').contains ("Private conversation started")); ++i)
				QCoreApplication::processEvents ();
			if (!a->Shown (BobAtAlice_).join ('\n').contains ("Private conversation started"))
				abort ();
		}
	};

	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	World* TheWorld ()
	{
		static int argc = 1;
		static char name [] = "vossicincoming";
		static char *argv [] = { name, nullptr };
		static const auto app = []
		{
			qputenv ("QT_QPA_PLATFORM", "offscreen");
			qInstallMessageHandler (Quiet);
			OTRL_INIT;
			return new QApplication { argc, argv };
		} ();
		Q_UNUSED (app)
		static World world;
		return &world;
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto world = TheWorld ();
	const auto text = QString::fromUtf8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto host = world->Plugin_.GetHost ();
	host->Receive (world->BobAtAlice_, text);
	for (int i = 0; i < 1000 && world->Plugin_.GetWire ()->Pending (); ++i)
		QCoreApplication::processEvents ();
	if (world->Alice_->GetMaxLibotrDepth () > 1)
		abort ();
	return 0;
}

#include "incomingfuzz.moc"
