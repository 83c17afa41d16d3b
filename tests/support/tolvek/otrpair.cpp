/*
 * Builds two fake messenger hosts joined by a wire and puts an OTR handler on each, so that tests
 * can run a conversation between them. A host calls the hook slots of the shim, which pass the
 * arguments on to the handler of that side. StartPrivate triggers the switch on the first host and
 * spins the event loop, since the wire delivers only from there.
 */
#include "otrpair.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <plugins/tolvek/vossic/otrhandler.h>
#include <tests/support/core/fakecoreproxy.h>
#include <util/sys/paths.h>
#include "fakeimaccount.h"
#include "fakeimentry.h"
#include "fakeimhost.h"
#include "fakeimproxy.h"
#include "fakeimwire.h"

namespace Velnor::TestSupport
{
	QString OtrTestKeys ()
	{
		return QStringLiteral (VELNOR_OTR_TEST_KEYS);
	}

	void OtrHookShim::hookMessageCreated (IHookProxy_ptr proxy, QObject*, QObject *message)
	{
		H_->HandleMessageCreated (proxy, qobject_cast<Tolvek::IMessage*> (message));
	}

	void OtrHookShim::hookGotMessage (IHookProxy_ptr proxy, QObject *message)
	{
		H_->HandleGotMessage (proxy, message);
	}

	void OtrHookShim::hookEntryActionsRequested (IHookProxy_ptr proxy, QObject *entry)
	{
		H_->HandleEntryActionsRequested (proxy, entry);
	}

	void OtrHookShim::hookEntryActionAreasRequested (IHookProxy_ptr proxy, QObject *action, QObject*)
	{
		H_->HandleEntryActionAreasRequested (proxy, action);
	}

	void OtrHookShim::hookEntryActionsRemoved (IHookProxy_ptr, QObject *entry)
	{
		H_->HandleEntryActionsRemoved (entry);
	}

	OtrSide::OtrSide (FakeImHost *host, const QString& dir, bool withKeys)
	: Core_ { std::make_shared<FakeCoreProxy> () }
	{
		// The old key file must go even when a new one follows, because QFile::copy does not
		// overwrite. The rmdir call clears an empty directory left under the same name.
		const auto& path = Util::CreateIfNotExists (dir).absoluteFilePath ("privkey");
		QFile::remove (path);
		QDir {}.rmdir (path);
		if (withKeys)
			QFile::copy (OtrTestKeys (), path);
		H_ = std::make_unique<Tolvek::Vossic::OtrHandler> (Core_, host->GetProxy (), dir);
		// The slots use H_ without a null check, so it is set before the host gets to know the
		// shim.
		Shim_.H_ = H_.get ();
		host->AddPlugin (&Shim_);
	}

	// Defined here, where OtrHandler is a complete type, as unique_ptr needs to delete it.
	OtrSide::~OtrSide () = default;

	OtrPair::OtrPair (bool aliceKeys, bool bobKeys)
	{
		Plugin_.BuildPairedWorld ();
		A_ = Plugin_.GetHost ();
		B_ = Plugin_.GetPeer ();
		Wire_ = Plugin_.GetWire ();
		BobAtAlice_ = A_->GetAccounts ().first ()->FindEntry ("bob@example.org");
		AliceAtBob_ = B_->GetAccounts ().first ()->FindEntry ("alice@example.net");
		BobAtAlice_->Resources_ = QStringList { "home" };
		AliceAtBob_->Resources_ = QStringList { "home" };
		Alice_ = std::make_unique<OtrSide> (A_, "tolvek/otr-alice/", aliceKeys);
		Bob_ = std::make_unique<OtrSide> (B_, "tolvek/otr-bob/", bobKeys);
	}

	// Members are destroyed in reverse order, so both sides go before the plug-in that was asked
	// for their hosts.
	OtrPair::~OtrPair () = default;

	bool OtrPair::StartPrivate (int timeoutMs)
	{
		const auto toggle = OtrToggle (A_, BobAtAlice_);
		if (!toggle)
			return false;
		toggle->trigger ();
		return QTest::qWaitFor ([this]
				{
					// Both chats must show the start, and no text may still be queued or held
					// back.
					return ShownContains (A_, BobAtAlice_, "Private conversation started") &&
							ShownContains (B_, AliceAtBob_, "Private conversation started") &&
							!Wire_->Pending ();
				}, timeoutMs);
	}

	QAction* OtrToggle (FakeImHost *host, QObject *entry)
	{
		const auto actions = host->EntryActions (entry);
		return actions.isEmpty () ? nullptr : qobject_cast<QAction*> (actions.first ());
	}

	bool ShownContains (FakeImHost *host, QObject *entry, const QString& part)
	{
		for (const auto& line : host->Shown (entry))
			if (line.contains (part))
				return true;
		return false;
	}
}
