#pragma once

#include <QStringList>
#include <core.h>
#include <tests/support/modulesincore.h>

namespace Velnor::TestSupport
{
	/** The core's plug-in manager with the fixture messenger host
	 * ("velnor_fixture_tolvekhost", its paired world) and further modules,
	 * the host driven through its invokable members. For tests that link
	 * velnor-core and name the modules in MODULES.
	 */
	class HostInCore
	{
		ModulesInCore Modules_;
		QObject *Host_ = nullptr;
	public:
		/** Loads the host and the modules (target names) and initialises them. */
		void Load (const QStringList& modules)
		{
			Modules_.Load (QStringList { "velnor_fixture_tolvekhost" } + modules);
			Host_ = Modules_.Plugin ("org.Velnor.Fixture.TolvekHost");
		}

		void Release ()
		{
			Modules_.Release ();
			Core::Instance ().Release ();
		}

		QObject* Host () const
		{
			return Host_;
		}

		QObject* Plugin (const QByteArray& id) const
		{
			return Modules_.Plugin (id);
		}

		QStringList AddedIds () const
		{
			QStringList added;
			QMetaObject::invokeMethod (Host_, "AddedIds", Qt::DirectConnection, Q_RETURN_ARG (QStringList, added));
			return added;
		}

		/** "Shown" of an entry, "Sent" of an account. */
		QStringList Call (const char *name, const QString& arg, bool peer = false) const
		{
			QStringList result;
			QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection,
					Q_RETURN_ARG (QStringList, result), Q_ARG (QString, arg), Q_ARG (bool, peer));
			return result;
		}

		bool Type (const QString& entry, const QString& text, bool peer = false) const
		{
			return QMetaObject::invokeMethod (Host_, "Type", Qt::DirectConnection,
					Q_ARG (QString, entry), Q_ARG (QString, text), Q_ARG (bool, peer));
		}

		bool Receive (const QString& entry, const QString& text) const
		{
			return QMetaObject::invokeMethod (Host_, "Receive", Qt::DirectConnection,
					Q_ARG (QString, entry), Q_ARG (QString, text));
		}
	};
}
