/*
 * Holds one message's data and hands sending and storing back to the host that made it, counting
 * both requests.
 */
#include "fakeimmessage.h"
#include "fakeimhost.h"

namespace Velnor::TestSupport
{
	// The parent entry is also the QObject parent, so the message is destroyed with its chat.
	FakeImMessage::FakeImMessage (FakeImHost *host, Direction dir, Type type,
			QObject *peer, QObject *parentEntry, const QString& text)
	: QObject { parentEntry }
	, Host_ { host }
	, Direction_ { dir }
	, Type_ { type }
	, Peer_ { peer }
	, ParentEntry_ { parentEntry }
	, Text_ { text }
	{
	}

	QObject* FakeImMessage::AsObject ()
	{
		return this;
	}

	void FakeImMessage::Dispatch ()
	{
		// Counted before the host is checked, so a request is recorded even when the host is
		// already gone.
		++DispatchCount_;
		if (Host_)
			Host_->Dispatch (this);
	}

	void FakeImMessage::StoreLocally ()
	{
		++StoreCount_;
		if (Host_)
			Host_->StoreLocally (this);
	}

	Tolvek::IMessage::Direction FakeImMessage::MessageDirection () const
	{
		return Direction_;
	}

	Tolvek::IMessage::Type FakeImMessage::MessageType () const
	{
		return Type_;
	}

	QObject* FakeImMessage::PeerObject () const
	{
		return Peer_;
	}

	QObject* FakeImMessage::ParentEntryObject () const
	{
		return ParentEntry_;
	}

	QString FakeImMessage::MessageText () const
	{
		return Text_;
	}

	// A hookGotMessage slot can call this to change what is shown, since the host reads the text
	// after the hook.
	void FakeImMessage::SetMessageText (const QString& text)
	{
		Text_ = text;
	}
}
