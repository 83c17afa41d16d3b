#pragma once

#include <memory>
#include <QCoreApplication>
#include <QStringList>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/childprocess.h>

namespace Velnor::TestSupport
{
	/** The core's plug-in manager with the named modules (target names of the test's MODULES:
	 * a fixture host and the plug-ins it takes), loaded and initialised. For tests that link
	 * velnor-core.
	 */
	class ModulesInCore
	{
		std::unique_ptr<PluginManager> PM_;
	public:
		void Load (const QStringList& modules)
		{
			QCoreApplication::setOrganizationName ("Morvane");
			QCoreApplication::setApplicationName ("Velnor");
			Core::Instance ();
			PM_ = std::make_unique<PluginManager> (Core::Instance (), QStringList {}, nullptr);
			QStringList files;
			for (const auto& module : modules)
				files << ModuleFile (module);
			PM_->CreateLoaders (files);
			PM_->Init (false);
		}

		/** Releases and unloads the modules (the core itself stays). */
		void Release ()
		{
			if (PM_)
				PM_->Release ();
			PM_.reset ();
		}

		QObject* Plugin (const QByteArray& id) const
		{
			return PM_ ? PM_->GetPluginByID (id) : nullptr;
		}
	};

	/** The value an invokable member of the object returns, called without arguments. */
	template<typename T>
	T CallByName (QObject *object, const char *name)
	{
		T result {};
		QMetaObject::invokeMethod (object, name, Qt::DirectConnection,
				QReturnArgument<T> { QMetaType::typeName (qMetaTypeId<T> ()), result });
		return result;
	}
}
