#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QtPlugin>

class QObject;

namespace Velnor::Tolvek
{
	/** Permissions of a room's participants: classes (like role and
	 * affiliation) each with its values.
	 */
	class IMUCPerms
	{
	public:
		using Perm_t = QPair<QByteArray, QByteArray>;

		virtual ~IMUCPerms () {}

		virtual QMap<QByteArray, QList<QByteArray>> PossiblePerms () const = 0;

		/** The class and value that kick a participant. */
		virtual Perm_t KickPerm () const = 0;

		/** The class and value that ban a participant. */
		virtual Perm_t BanPerm () const = 0;

		virtual bool MayChangePerm (QObject *participant,
				const QByteArray& permClass, const QByteArray& perm) const = 0;
		virtual void SetPerm (QObject *participant, const QByteArray& permClass,
				const QByteArray& perm, const QString& reason) = 0;

		virtual QString PermDisplayName (const QByteArray& perm) const = 0;

		virtual void SetPermById (const QString& id, const QByteArray& permClass,
				const QByteArray& perm, const QString& reason)
		{
			Q_UNUSED (id)
			Q_UNUSED (permClass)
			Q_UNUSED (perm)
			Q_UNUSED (reason)
		}
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IMUCPerms, "org.Morvane.Velnor.Tolvek.IMUCPerms/1.0")
