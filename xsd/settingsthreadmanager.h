#pragma once

#include <memory>
#include <QObject>

class QThread;

namespace Velnor
{
namespace Util
{
	class BaseSettingsManager;
}

	class SettingsThread;

	/** Owns the process's one settings thread and its worker.
	 *
	 * At process exit the thread writes what is still queued before it stops; it is never
	 * terminated in the middle of a write.
	 */
	class SettingsThreadManager : public QObject
	{
		Q_OBJECT

		QThread *Thread_;
		std::shared_ptr<SettingsThread> Worker_;

		SettingsThreadManager ();
	public:
		~SettingsThreadManager () override;

		static SettingsThreadManager& Instance ();

		/** The instance if it has been built and not yet destroyed, otherwise null. */
		static SettingsThreadManager* Existing ();

		/** True once the instance is being destroyed at process exit. */
		static bool IsStopped ();

		void QueueWrite (Util::BaseSettingsManager*, const QString&, const QVariant&);

		void Flush ();
		void Flush (Util::BaseSettingsManager*);
		int Forget (Util::BaseSettingsManager*);
	};
}
