#pragma once

#include <optional>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>

class QIODevice;

namespace Velnor::TestSupport
{
	class FakeImEntry;

	/** Carries chat messages between an entry of one fake host and an entry of
	 * another (or an outside process on a pipe).
	 *
	 * A message dispatched to one end arrives at the other end's host as
	 * incoming chat from that end's entry, on a later turn of the event loop,
	 * one per turn and in order: never inside the sender's call.
	 */
	class FakeImWire : public QObject
	{
		Q_OBJECT
	public:
		enum class Fault
		{
			None,
			Drop,
			Duplicate,
			/** The next text arrives after the one sent after it. */
			Reorder,
			/** One character of the next text is changed. */
			Corrupt
		};
	private:
		struct Arrival
		{
			QPointer<FakeImEntry> To_;
			QString Text_;
		};

		QPointer<FakeImEntry> A_;
		QPointer<FakeImEntry> B_;
		QPointer<QIODevice> Device_;
		QByteArray Buffer_;
		QQueue<Arrival> Queue_;
		Fault Next_ = Fault::None;
		std::optional<Arrival> Held_;
		bool Scheduled_ = false;
	public:
		/** Every text that entered the wire, from either end, in order. */
		QStringList Records_;

		/** a is the first host's entry for the second host's user, b the second
		 * host's entry for the first host's user.
		 */
		FakeImWire (FakeImEntry *a, FakeImEntry *b, QObject *parent = nullptr);

		/** Texts sent to local go to the device, one escaped line each; lines the
		 * device gives arrive from local.
		 */
		FakeImWire (FakeImEntry *local, QIODevice *device, QObject *parent = nullptr);

		void FailNext (Fault fault);

		/** Texts waiting to arrive. */
		int Pending () const;

		/** Takes a text dispatched to the entry to the other end. */
		void Carry (FakeImEntry *to, const QString& text);

		/** The line format of the pipe end: backslash and line feed escaped. */
		static QByteArray Escape (const QString& text);
		static QString Unescape (const QByteArray& line);
	signals:
		void delivered (QObject *entry, const QString& text);
	private:
		void Enqueue (FakeImEntry *to, const QString& text);
		void Schedule ();
		void DeliverOne ();
		void ReadDevice ();
	};
}
