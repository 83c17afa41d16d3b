#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QObject;

namespace Velnor
{
	/** Key sequences of one action, the first being the primary one.
	 */
	using QKeySequences_t = QList<QKeySequence>;

	/** Answers the key sequences the user chose for a plug-in's action.
	 */
	class IShortcutProxy
	{
	public:
		virtual bool HasObject (QObject* object) const = 0;

		virtual QKeySequences_t GetShortcuts (QObject* object, const QString& id) = 0;

		virtual ~IShortcutProxy () {}
	};
}

Q_DECLARE_INTERFACE (Velnor::IShortcutProxy, VELNOR_IID_ISHORTCUTPROXY)
