/*
 * Moves texts between two chat entries, or between one entry and a line-based device. Carry
 * records a text, then writes it to the device or passes it to Enqueue, which applies a pending
 * fault and queues it. Schedule and DeliverOne then empty the queue through zero-length timers,
 * one text per timer, so delivery stays outside the sender's call.
 */
#include "fakeimwire.h"
#include <QIODevice>
#include <QTimer>
#include "fakeimentry.h"
#include "fakeimhost.h"

namespace Velnor::TestSupport
{
	FakeImWire::FakeImWire (FakeImEntry *a, FakeImEntry *b, QObject *parent)
	: QObject { parent }
	, A_ { a }
	, B_ { b }
	{
		a->Wire_ = this;
		b->Wire_ = this;
	}

	FakeImWire::FakeImWire (FakeImEntry *local, QIODevice *device, QObject *parent)
	: QObject { parent }
	, A_ { local }
	, Device_ { device }
	{
		local->Wire_ = this;
		connect (device,
				&QIODevice::readyRead,
				this,
				&FakeImWire::ReadDevice);
	}

	void FakeImWire::FailNext (Fault fault)
	{
		Next_ = fault;
	}

	int FakeImWire::Pending () const
	{
		return Queue_.size () + (Held_ ? 1 : 0);
	}

	void FakeImWire::Carry (FakeImEntry *to, const QString& text)
	{
		Records_ << text;

		if (Device_ && to == A_)
		{
			Device_->write (Escape (text) + '\n');
			return;
		}

		// A text sent to one entry arrives from the opposite one, as that entry stands for the
		// sender on the receiving host.
		const auto target = to == A_ ? B_.data () : A_.data ();
		Enqueue (target, text);
	}

	QByteArray FakeImWire::Escape (const QString& text)
	{
		auto line = text.toUtf8 ();
		// Backslashes go first; otherwise the one added for a line feed would itself be doubled.
		line.replace ('\\', "\\\\");
		line.replace ('\n', "\\n");
		return line;
	}

	QString FakeImWire::Unescape (const QByteArray& line)
	{
		QByteArray result;
		result.reserve (line.size ());
		for (int i = 0; i < line.size (); ++i)
		{
			if (line [i] == '\\' && i + 1 < line.size ())
			{
				++i;
				result += line [i] == 'n' ? '\n' : line [i];
			}
			else
				result += line [i];
		}
		return QString::fromUtf8 (result);
	}

	void FakeImWire::Enqueue (FakeImEntry *to, const QString& text)
	{
		// A fault is used up by one text. Texts written to the device do not pass here and leave
		// it pending.
		const auto fault = Next_;
		Next_ = Fault::None;

		switch (fault)
		{
		case Fault::Drop:
			return;
		case Fault::Duplicate:
			Queue_.enqueue ({ to, text });
			Queue_.enqueue ({ to, text });
			break;
		case Fault::Reorder:
			// Nothing is scheduled: the text waits until a later one has been queued, then follows
			// it.
			Held_ = Arrival { to, text };
			return;
		case Fault::Corrupt:
		{
			auto corrupted = text;
			if (corrupted.isEmpty ())
				corrupted = "?";
			else
			{
				// The middle character changes: "abcd" becomes "abAd", and "A" becomes "B".
				const auto pos = corrupted.size () / 2;
				corrupted [pos] = corrupted [pos] == 'A' ? 'B' : 'A';
			}
			Queue_.enqueue ({ to, corrupted });
			break;
		}
		case Fault::None:
			Queue_.enqueue ({ to, text });
			break;
		}

		if (Held_)
		{
			Queue_.enqueue (*Held_);
			Held_.reset ();
		}
		Schedule ();
	}

	void FakeImWire::Schedule ()
	{
		if (Scheduled_ || Queue_.isEmpty ())
			return;
		Scheduled_ = true;
		QTimer::singleShot (0, this, &FakeImWire::DeliverOne);
	}

	void FakeImWire::DeliverOne ()
	{
		// Cleared before Receive, so a reply sent from inside it can schedule its own delivery.
		Scheduled_ = false;
		if (Queue_.isEmpty ())
			return;

		const auto arrival = Queue_.dequeue ();
		if (arrival.To_)
		{
			arrival.To_->GetHost ()->Receive (arrival.To_, arrival.Text_);
			emit delivered (arrival.To_, arrival.Text_);
		}
		Schedule ();
	}

	void FakeImWire::ReadDevice ()
	{
		if (!Device_)
			return;
		Buffer_ += Device_->readAll ();
		int pos;
		// An unfinished line stays in the buffer until its line feed arrives.
		while ((pos = Buffer_.indexOf ('\n')) != -1)
		{
			const auto& line = Buffer_.left (pos);
			Buffer_.remove (0, pos + 1);
			const auto& text = Unescape (line);
			Records_ << text;
			Enqueue (A_, text);
		}
	}
}
