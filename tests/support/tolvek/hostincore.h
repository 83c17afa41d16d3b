#pragma once

#include <memory>
#include <QCoreApplication>
#include <QStringList>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/childprocess.h>

namespace Velnor::TestSupport
{
	/** The core's plug-in manager with the fixture messenger host
	 * ("velnor_fixture_tolvekhost", its paired world) and further modules,
	 * the host driven through its invokable members. For tests that link
	 * velnor-core and name the modules in MODULES.
	 */
	class HostInCore
	{
		std::unique_ptr<PluginManager> PM_;
		QObject *Host_ = nullptr;
	public:
		/** Loads the host and the modules (target names) and initialises them. */
		void Load (const QStringList& modules)
		{
			QCoreApplication::setOrganizationName ("Morvane");
			QCoreApplication::setApplicationName ("Velnor");
			Core::Instance ();
			PM_ = std::make_unique<PluginManager> (Core::Instance (), QStringList {}, nullptr);
			QStringList files { ModuleFile ("velnor_fixture_tolvekhost") };
			for (const auto& module : modules)
				files << ModuleFile (module);
			PM_->CreateLoaders (files);
			PM_->Init (false);
			Host_ = PM_->GetPluginByID ("org.Velnor.Fixture.TolvekHost");
		}

		void Release ()
		{
			if (PM_)
				PM_->Release ();
			PM_.reset ();
			Core::Instance ().Release ();
		}

		QObject* Host () const
		{
			return Host_;
		}

		QObject* Plugin (const QByteArray& id) const
		{
			return PM_->GetPluginByID (id);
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
