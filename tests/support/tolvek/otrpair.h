#pragma once

#include <memory>
#include <QObject>
#include <QString>
#include <interfaces/core/ihookproxy.h>
#include "fakeimhostplugin.h"

class QAction;

namespace Velnor::Tolvek::Vossic
{
	class OtrHandler;
}

namespace Velnor::TestSupport
{
	class FakeCoreProxy;
	class FakeImEntry;
	class FakeImHost;
	class FakeImWire;

	/** The libotr key file with the keys of "alice@example.net" and "bob@example.org". */
	QString OtrTestKeys ();

	/** The OTR plug-in root's hook slots, each forwarding to one handler. */
	class OtrHookShim : public QObject
	{
		Q_OBJECT
	public:
		Tolvek::Vossic::OtrHandler *H_ = nullptr;
	public slots:
		void hookMessageCreated (Velnor::IHookProxy_ptr proxy, QObject *tab, QObject *message);
		void hookGotMessage (Velnor::IHookProxy_ptr proxy, QObject *message);
		void hookEntryActionsRequested (Velnor::IHookProxy_ptr proxy, QObject *entry);
		void hookEntryActionAreasRequested (Velnor::IHookProxy_ptr proxy, QObject *action, QObject *entry);
		void hookEntryActionsRemoved (Velnor::IHookProxy_ptr proxy, QObject *entry);
	};

	/** One side of a chat: a core proxy, a handler on the host with its own
	 * data directory (its key file copied from the test keys when withKeys is
	 * set, else removed) and the shim between host and handler.
	 */
	struct OtrSide
	{
		std::shared_ptr<FakeCoreProxy> Core_;
		std::unique_ptr<Tolvek::Vossic::OtrHandler> H_;
		OtrHookShim Shim_;

		OtrSide (FakeImHost *host, const QString& dir, bool withKeys);
		~OtrSide ();
	};

	/** The paired world of FakeImHostPlugin with a handler on each host: Alice
	 * ("tolvek/otr-alice/") and Bob ("tolvek/otr-bob/"), both contacts online.
	 */
	struct OtrPair
	{
		FakeImHostPlugin Plugin_ { "org.Velnor.Test.TolvekHost" };
		FakeImHost *A_;
		FakeImHost *B_;
		FakeImWire *Wire_;
		FakeImEntry *BobAtAlice_;
		FakeImEntry *AliceAtBob_;
		std::unique_ptr<OtrSide> Alice_;
		std::unique_ptr<OtrSide> Bob_;

		explicit OtrPair (bool aliceKeys = true, bool bobKeys = true);
		~OtrPair ();

		/** Alice switches OTR on; true once both sides show the private
		 * conversation started and the wire is idle.
		 */
		bool StartPrivate (int timeoutMs = 30000);
	};

	/** The entry's OTR switch on the host (its first entry action). */
	QAction* OtrToggle (FakeImHost *host, QObject *entry);

	/** Whether a line the entry's chat showed contains part. */
	bool ShownContains (FakeImHost *host, QObject *entry, const QString& part);
}
