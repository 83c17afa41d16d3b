/*
 * Holds settings as dynamic properties of a QObject and carries their changes to a QSettings
 * store. Init () fills the properties from the store. After that, setting a property sends an
 * event to event (), which notes the name, hands the write to the settings thread, and then
 * notifies the subclass and the registered objects. Two flags steer this path: InitMode_ holds
 * back the write, and Loading_ also keeps the name out of ChangedNames_, from which Release ()
 * picks what to store.
 */
#include "basesettingsmanager.h"
#include "settingsstore.h"
#include <util/util/signature.h>
#include <QCoreApplication>
#include <QSettings>
#include <QTimer>
#include <QEvent>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QSet>
#include <QtCore/private/qobject_p.h>
#include <QtDebug>
#include "settingsthreadmanager.h"

namespace Velnor
{
namespace Util
{
	BaseSettingsManager::BaseSettingsManager (bool loadAllKeys, QObject *parent)
	: QObject { parent }
	, LoadAllKeys_ { loadAllKeys }
	{
		// The signals spell the type this way, so queued connections and spies need the name.
		static const int typeId = qRegisterMetaType<BaseSettingsManager*> ("Util::BaseSettingsManager*");
		Q_UNUSED (typeId)
	}

	BaseSettingsManager::~BaseSettingsManager ()
	{
		// A write queued for this manager must never run once it is gone.
		if (const auto threadManager = SettingsThreadManager::Existing ())
			if (const auto dropped = threadManager->Forget (this))
				qWarning () << VELNOR_FUNC_INFO
						<< "the manager is destroyed with unwritten settings, they are lost:"
						<< dropped;
	}

	void BaseSettingsManager::Init ()
	{
		InitMode_ = true;
		// Needed besides InitMode_: a change made under an EnterInitMode () guard is not queued
		// but still counts as changed, whereas a loaded value must not.
		Loading_ = true;

		const auto& settings = GetSettings ();
		// allKeys () also returns keys inside groups, such as group/key, while childKeys ()
		// returns just those at the current level.
		const auto& keys = LoadAllKeys_ ?
				settings->allKeys () :
				settings->childKeys ();

		// QObject::setProperty finds a dynamic property by a linear search, so loading a
		// store through it takes time quadratic in its keys: a name the object does not
		// have yet is appended as setProperty would append it, and announced the same way.
		const auto d = QObjectPrivate::get (this);
		if (!d->extraData)
			d->extraData = new QObjectPrivate::ExtraData;
		// The two lists are parallel: the value at index i belongs to the name at index i. Every
		// append to one needs an append to the other.
		auto& names = d->extraData->propertyNames;
		auto& values = d->extraData->propertyValues;
		QSet<QByteArray> present { names.begin (), names.end () };
		names.reserve (names.size () + keys.size ());
		values.reserve (values.size () + keys.size ());

		for (const auto& key : keys)
		{
			const auto& name = key.toUtf8 ();
			const auto& value = settings->value (key, QVariant {});
			// These cases need the real setProperty (): a name already present is replaced in
			// place, an invalid value removes the property or does nothing, and a property
			// declared in the metaobject goes through its setter.
			if (present.contains (name) || !value.isValid () || metaObject ()->indexOfProperty (name.constData ()) >= 0)
			{
				setProperty (name.constData (), value);
				continue;
			}

			present.insert (name);
			names.append (name);
			values.append (value);

			// Lets event () take the value from here, since calling property () would bring back
			// the linear search for each key.
			InitValue_ = &value;
			QDynamicPropertyChangeEvent event { name };
			QCoreApplication::sendEvent (this, &event);
			InitValue_ = nullptr;
		}

		Loading_ = false;
		InitMode_ = false;
	}

	void BaseSettingsManager::Release ()
	{
		const auto& settings = GetSettings ();
		WriteAllTo (*settings);
		CommitSettings (*settings);
	}

	void BaseSettingsManager::WriteAllTo (QSettings& settings)
	{
		ForgetPendingWrites ();

		// property () finds a dynamic property by a linear search: the names and values
		// are walked side by side instead.
		const auto d = QObjectPrivate::get (this);
		// Without this data the object has never had a dynamic property, so there is nothing to
		// write.
		if (!d->extraData)
			return;
		const auto& names = d->extraData->propertyNames;
		const auto& values = d->extraData->propertyValues;
		for (int i = 0; i < names.size () && i < values.size (); ++i)
			if (ChangedNames_.contains (names.at (i)))
				settings.setValue (QString::fromUtf8 (names.at (i)), values.at (i));
	}

	void BaseSettingsManager::ForgetPendingWrites ()
	{
		if (const auto threadManager = SettingsThreadManager::Existing ())
			threadManager->Forget (this);
	}

	QVariant BaseSettingsManager::Property (const QString& name, const QVariant& def)
	{
		const auto& utf8 = name.toUtf8 ();
		const auto& result = property (utf8.constData ());
		if (result.isValid ())
			return result;

		// This goes through event () like any other change, so reading an unset property can queue
		// a write of the default and call the registered objects. An invalid default sets nothing.
		setProperty (utf8.constData (), def);
		return def;
	}

	void BaseSettingsManager::SetRawValue (const QString& key, const QVariant& value)
	{
		// Works on the store alone: a property of the same name keeps its value, and no callback
		// runs.
		const auto& settings = GetSettings ();
		settings->setValue (key, value);
		CommitSettings (*settings);
	}

	QVariant BaseSettingsManager::GetRawValue (const QString& key, const QVariant& def) const
	{
		return GetSettings ()->value (key, def);
	}

	std::shared_ptr<void> BaseSettingsManager::EnterInitMode ()
	{
		// A nested call gets a guard without a deleter, so the end of the inner scope does not
		// switch writing back on while the outer guard lives.
		if (InitMode_)
			return {};

		InitMode_ = true;
		// The deleter runs when the last copy goes, even though the pointer is null. For that
		// reason this guard tests false just like the empty one. It uses the manager, so it must
		// not outlive it.
		return std::shared_ptr<void> (nullptr, [this] (void*) { InitMode_ = false; });
	}

	void BaseSettingsManager::RegisterObject (const QByteArray& propName, QObject *object,
			const QByteArray& funcName, EventFlags flags)
	{
		// The QPointer turns null when the object dies, so a stale entry is skipped until cleanup
		// removes it. Registering the same method twice keeps two entries and calls it twice.
		const QPair<QPointer<QObject>, QByteArray> entry { object, funcName };
		if (flags & ChangeEvent)
			ChangeCallbacks_.insert (propName, entry);
		if (flags & SelectEvent)
			SelectCallbacks_.insert (propName, entry);

		// An object registered for several properties is connected once, because the unique
		// connection refuses duplicates.
		connect (object,
				SIGNAL (destroyed ()),
				this,
				SLOT (scheduleCleanup ()),
				Qt::UniqueConnection);
	}

	void BaseSettingsManager::RegisterObject (const QList<QByteArray>& propNames, QObject *object,
			const QByteArray& funcName, EventFlags flags)
	{
		for (const auto& name : propNames)
			RegisterObject (name, object, funcName, flags);
	}

	void BaseSettingsManager::OptionSelected (const QByteArray& propName, const QVariant& value)
	{
		if (!SelectCallbacks_.contains (propName))
			return;

		// The entries are a copy, so a called method may register more objects without disturbing
		// the loop. An object deleted by an earlier call reads as null here.
		const auto& entries = SelectCallbacks_.values (propName);
		for (const auto& entry : entries)
		{
			const auto object = entry.first.data ();
			if (!object)
				continue;

			// The method is found by name at run time, so it must be a slot or invokable that
			// accepts one QVariant. A wrong name shows up only as this warning.
			if (!QMetaObject::invokeMethod (object, entry.second.constData (), Q_ARG (QVariant, value)))
				qWarning () << VELNOR_FUNC_INFO
						<< "could not find method in the metaobject"
						<< propName
						<< object
						<< entry.second;
		}
	}

	void BaseSettingsManager::ShowSettingsPage (const QString& name)
	{
		emit showPageRequested (this, name);
	}

	void BaseSettingsManager::FlushPendingWrites ()
	{
		if (const auto threadManager = SettingsThreadManager::Existing ())
			threadManager->Flush (this);
	}

	void BaseSettingsManager::FlushAllPendingWrites ()
	{
		if (const auto threadManager = SettingsThreadManager::Existing ())
			threadManager->Flush ();
	}

	std::shared_ptr<QSettings> BaseSettingsManager::GetSettings () const
	{
		// The deleter calls a virtual function of this manager, so the returned pointer and its
		// copies must be released while the manager, including its derived part, is still alive.
		return std::shared_ptr<QSettings>
		{
			MakeSettings (),
			[this] (QSettings *settings)
			{
				FinishSettings (settings);
				delete settings;
			}
		};
	}

	void BaseSettingsManager::PropertyChanged (const QString&, const QVariant&)
	{
	}

	bool BaseSettingsManager::event (QEvent *e)
	{
		if (e->type () != QEvent::DynamicPropertyChange)
			return false;

		const auto event = static_cast<QDynamicPropertyChangeEvent*> (e);
		const auto& rawName = event->propertyName ();
		const auto& name = QString::fromUtf8 (rawName.constData ());
		const auto& value = InitValue_ ? *InitValue_ : property (rawName.constData ());

		// Recorded even in init mode, so that Release () can store changes that were never queued.
		if (!Loading_)
			ChangedNames_.insert (rawName);
		if (!InitMode_)
		{
			if (!SettingsThreadManager::IsStopped ())
				SettingsThreadManager::Instance ().QueueWrite (this, name, value);
			else
				WriteDirectly (name, value);
		}

		// The subclass hears of the change before the registered objects do, so state it updates
		// here is ready when they are called.
		PropertyChanged (name, value);

		const QByteArray propName { rawName.constData () };
		if (ChangeCallbacks_.contains (propName))
		{
			const auto& entries = ChangeCallbacks_.values (propName);
			for (const auto& entry : entries)
			{
				const auto object = entry.first.data ();
				if (!object)
					continue;

				// Unlike in OptionSelected (), no value is passed, so the method has to read the
				// property itself.
				if (!QMetaObject::invokeMethod (object, entry.second.constData ()))
					qWarning () << VELNOR_FUNC_INFO
							<< "could not find method in the metaobject"
							<< propName
							<< object
							<< entry.second;
			}
		}

		event->accept ();
		return true;
	}

	void BaseSettingsManager::WriteDirectly (const QString& name, const QVariant& value)
	{
		// Only after the settings thread has stopped, at the very end of the process.
		const auto& settings = GetSettings ();
		settings->setValue (name, value);
		CommitSettings (*settings);
	}

	void BaseSettingsManager::scheduleCleanup ()
	{
		// An object destroyed after the application (the application object itself, say)
		// leaves nothing to clean up later: no event loop would run the timer.
		if (CleanupScheduled_ || !QCoreApplication::instance () || QCoreApplication::closingDown ())
			return;

		// The flag and the delay merge a burst of destroyed objects into one pass: ten objects
		// dying within 100 ms start one timer.
		CleanupScheduled_ = true;
		QTimer::singleShot (100, this, SLOT (cleanupObjects ()));
	}

	namespace
	{
		template<typename Map>
		void RemoveDead (Map& map)
		{
			// Keys and entries are copies, so removing from the map inside the loops is fine. Dead
			// entries with the same method name compare equal, so one remove () may take several
			// and later ones find nothing.
			for (const auto& key : map.uniqueKeys ())
			{
				const auto& entries = map.values (key);
				for (const auto& entry : entries)
					if (!entry.first)
						map.remove (key, entry);
			}
		}
	}

	void BaseSettingsManager::cleanupObjects ()
	{
		// Cleared so that the next destroyed object can schedule another pass.
		CleanupScheduled_ = false;
		RemoveDead (ChangeCallbacks_);
		RemoveDead (SelectCallbacks_);
	}
}
}
