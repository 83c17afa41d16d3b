#pragma once

#include <QString>
#include <QVariantMap>
#include <QtPlugin>

class QObject;
class QWidget;

namespace Velnor::Tolvek
{
	/** A protocol with multi-user chat rooms. */
	class IMUCProtocol
	{
	public:
		virtual ~IMUCProtocol () {}

		/** A new join widget (an IMUCJoinWidget), owned by the caller. */
		virtual QWidget* MakeJoinWidget () = 0;

		/** Join data guessed from a room address typed in the chat with entry. */
		virtual QVariantMap GuessJoinData (const QString& text, QObject *entry)
		{
			Q_UNUSED (text)
			Q_UNUSED (entry)
			return {};
		}
	};

	class IMUCJoinWidget
	{
	public:
		virtual ~IMUCJoinWidget () {}

		virtual void JoinWith (QObject *account) = 0;
		virtual void ApplyJoinData (const QVariantMap& data) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IMUCProtocol, "org.Morvane.Velnor.Tolvek.IMUCProtocol/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::IMUCJoinWidget, "org.Morvane.Velnor.Tolvek.IMUCJoinWidget/1.0")
