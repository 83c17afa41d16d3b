#pragma once

#include "basesettingsmanager.h"

namespace Velnor
{
namespace Util
{
	/** The settings manager of a component, over the application's settings store.
	 *
	 * The store is that of the application's organisation name and, as application name,
	 * the application's name (an empty component name: the core) or the application's name,
	 * "_" and the component's name. A component's manager is then only a constructor:
	 *
	 * \code
	 * XmlSettingsManager::XmlSettingsManager ()
	 * : NamedSettingsManager { "Dravik" }
	 * {
	 * }
	 * \endcode
	 *
	 * The constructor loads the store (Init ()); a subclass's PropertyChanged () therefore
	 * does not see the keys loaded then.
	 *
	 * The destructor writes what is still queued for the manager and waits for a batch of
	 * the settings thread that is writing it, while the functions that the settings thread
	 * calls are still this class's own; they are final, so no subclass part that is already
	 * gone can be called.
	 */
	class XSD_API NamedSettingsManager : public BaseSettingsManager
	{
		Q_OBJECT

		const QString ComponentName_;
	public:
		explicit NamedSettingsManager (const QString& componentName,
				bool loadAllKeys = false, QObject *parent = nullptr);
		~NamedSettingsManager () override;

		/** The application name of the store of the component. */
		static QString GetStoreName (const QString& componentName);

		std::shared_ptr<QSettings> GetSettings () const final;
	protected:
		QSettings* MakeSettings () const final;
		void FinishSettings (QSettings*) const final;
	};
}
}
