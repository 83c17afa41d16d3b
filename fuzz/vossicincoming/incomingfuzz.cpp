// Arbitrary text arrives from a contact with whom a private conversation is
// established; the handler must neither crash nor show OTR data as plain text
// it could not read.
#include <cstdlib>
#include <memory>
#include <QApplication>
#include <QTemporaryDir>
#include <plugins/tolvek/vossic/otrhandler.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimwire.h>
#include <tests/support/tolvek/otrpair.h>

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	/** Alice and Bob with a private conversation. */
	struct World
	{
		QTemporaryDir Home_;
		std::unique_ptr<OtrPair> Pair_;

		World ()
		{
			qputenv ("HOME", Home_.path ().toUtf8 ());
			Pair_ = std::make_unique<OtrPair> ();
			if (!Pair_->StartPrivate (600000))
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
	const auto& pair = *world->Pair_;
	pair.A_->Receive (pair.BobAtAlice_, text);
	for (int i = 0; i < 1000 && pair.Wire_->Pending (); ++i)
		QCoreApplication::processEvents ();
	if (pair.Alice_->H_->GetMaxLibotrDepth () > 1)
		abort ();
	return 0;
}

