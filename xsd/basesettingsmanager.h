#pragma once

#include <memory>
#include <QObject>
#include <QMultiMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QByteArray>
#include <QVariant>
#include "xsdconfig.h"

class QSettings;

namespace Velnor
{
namespace Util
{
	/** The settings object of a component.
	 *
	 * Every setting is a dynamic property of the manager. Init() loads the store into
	 * properties; every later change of a property (outside init mode) is queued with the
	 * process-wide settings thread, which writes it in the background, and the objects
	 * registered for that property are called back.
	 *
	 * The settings thread writes a batch through GetSettings (), so through MakeSettings ()
	 * and FinishSettings () of the class that implements them. That class's destructor
	 * therefore calls FlushPendingWrites (): it writes what is still queued and waits for a
	 * batch in progress, while those functions can still be called. NamedSettingsManager
	 * does it for every component's manager, so a component derives from it; a class that
	 * implements MakeSettings () itself does it in its own destructor.
	 *
	 * This destructor comes too late for that, the functions being pure by then: it drops
	 * what is still queued for the manager, with a warning, so that no queued write reaches
	 * the dead object. A batch that is already writing the manager would call the pure
	 * functions, which is why the flush belongs to the class that implements them.
	 */
	class XSD_API BaseSettingsManager : public QObject
	{
		Q_OBJECT
	public:
		enum EventFlag
		{
			ChangeEvent = 0x1,
			SelectEvent = 0x2
		};
		Q_DECLARE_FLAGS (EventFlags, EventFlag)
	private:
		using Callbacks_t = QMultiMap<QByteArray, QPair<QPointer<QObject>, QByteArray>>;

		Callbacks_t ChangeCallbacks_;
		Callbacks_t SelectCallbacks_;

		bool InitMode_ = false;
		bool Loading_ = false;
		const QVariant *InitValue_ = nullptr;
		// Set since the store was loaded: what Release () writes.
		QSet<QByteArray> ChangedNames_;
		bool CleanupScheduled_ = false;
		const bool LoadAllKeys_;
	public:
		BaseSettingsManager (bool loadAllKeys = false, QObject *parent = nullptr);
		~BaseSettingsManager () override;

		/** Loads the keys of the store as dynamic properties, in init mode. */
		void Init ();

		/** Writes every property set since the store was loaded (init mode or not) to the
		 * store at once, on the calling thread.
		 *
		 * A property only loaded is left as the store holds it: another writer of the store
		 * may have changed its key since.
		 */
		void Release ();

		/** Sets what Release () writes in the settings object, without committing it, and
		 * drops the changes still queued for the manager: they are older than these values.
		 */
		void WriteAllTo (QSettings& settings);

		/** Drops the changes queued for the manager (waiting for a batch that is writing
		 * them), for a caller that writes every property right after (WriteAllTo).
		 */
		void ForgetPendingWrites ();

		/** The property's value; an unset property is set to def first. */
		QVariant Property (const QString& name, const QVariant& def);

		void SetRawValue (const QString& key, const QVariant& value);
		QVariant GetRawValue (const QString& key, const QVariant& def = {}) const;

		/** While the returned guard lives, property changes are not written.
		 *
		 * Returns an empty guard (and changes nothing) when already in init mode.
		 */
		std::shared_ptr<void> EnterInitMode ();

		void RegisterObject (const QByteArray& propName, QObject *object,
				const QByteArray& funcName, EventFlags flags = ChangeEvent);
		void RegisterObject (const QList<QByteArray>& propNames, QObject *object,
				const QByteArray& funcName, EventFlags flags = ChangeEvent);

		/** Tells the objects registered with SelectEvent that value was selected. */
		void OptionSelected (const QByteArray& propName, const QVariant& value);

		/** Asks the settings dialog bound to this manager to show the setting. */
		void ShowSettingsPage (const QString& name);

		/** Writes the changes still queued for this manager, synchronously, once a batch of
		 * the settings thread in progress has been written.
		 */
		void FlushPendingWrites ();

		/** Writes every change still queued in the process, synchronously. */
		static void FlushAllPendingWrites ();
	protected:
		// The order of these virtual functions is part of the binary interface.

		/** A new settings object for the component's store; the caller owns it. */
		virtual QSettings* MakeSettings () const = 0;

		/** Called with each object from MakeSettings just before it is deleted. */
		virtual void FinishSettings (QSettings*) const = 0;

		/** Called after every property change. */
		virtual void PropertyChanged (const QString& name, const QVariant& value);
	public:
		/** A new settings object for the store; FinishSettings runs before deletion. */
		virtual std::shared_ptr<QSettings> GetSettings () const;
	protected:
		bool event (QEvent*) override;
	private:
		void WriteDirectly (const QString& name, const QVariant& value);
	private slots:
		void scheduleCleanup ();
		void cleanupObjects ();
	signals:
		void showPageRequested (Util::BaseSettingsManager*, const QString&);
	};
}
}

Q_DECLARE_OPERATORS_FOR_FLAGS (Velnor::Util::BaseSettingsManager::EventFlags)
