#pragma once

#include <memory>
#include <vector>
#include <QStringList>
#include <QVariantList>
#include <interfaces/ihavetabs.h>
#include <interfaces/sornel/ifilterplugin.h>
#include <tests/support/core/fakehostplugin.h>

namespace Velnor::SORNEL
{
	class IFilterElement;
}

namespace Velnor::TestSupport
{
	class FakeSornelPath;
	class FakeSornelProxy;

	/** The fake media-player host plug-in. It adopts sub-plug-ins of the classes
	 * "org.Velnor.SORNEL.General" and "org.Velnor.SORNEL.FiltersProvider", hands each
	 * that is an ISornelPlugin (asked by class name) its proxy, and keeps the filter
	 * plug-ins. It initialises GStreamer.
	 *
	 * AddEffect builds an instance of an offered effect in a path of its own
	 * (FakeSornelPath), calls PostAdd and owns both; RemoveEffect stops the path and
	 * deletes the instance, then the path.
	 *
	 * Like the player, it is a plug-in with tabs, so that the core puts the tab classes of
	 * its sub-plug-ins into its submenu of the New-tab menu; it has no tab class itself.
	 */
	class FakeSornelHost : public FakeHostPlugin
						 , public IHaveTabs
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IHaveTabs)

		std::shared_ptr<FakeSornelProxy> SornelProxy_;
		QList<QObject*> Filters_;

		struct Instance
		{
			std::unique_ptr<SORNEL::IFilterElement> Element_;
			FakeSornelPath *Path_;
		};
		std::vector<Instance> Instances_;
		bool MeasureLevel_ = false;
	public:
		static const QByteArray GeneralClass;
		static const QByteArray FiltersProviderClass;

		explicit FakeSornelHost (const QByteArray& id = "org.Velnor.Tests.SornelHost", QObject *parent = nullptr);
		~FakeSornelHost () override;

		/** Adopts the plug-in as the core would (also for tests without a core). */
		void AddPlugin (QObject *plugin) override;
		void Release () override;

		FakeSornelProxy* GetSornelProxy () const;
		/** The effects of every adopted filter plug-in. */
		QList<SORNEL::EffectDescriptor> GetEffects () const;

		/** A new instance of the effect in a new path, null for an unknown effect or an
		 * element that cannot be linked.
		 */
		SORNEL::IFilterElement* AddEffect (const QByteArray& effectId, const QByteArray& instanceId = {});
		FakeSornelPath* GetPath (SORNEL::IFilterElement*) const;
		/** Whether the paths of later instances measure the level after the effect. */
		void SetMeasureLevel (bool);
		void RemoveEffect (SORNEL::IFilterElement*);

		/** For tests that see the host only through the plug-in manager. */
		Q_INVOKABLE QStringList EffectIds () const;
		Q_INVOKABLE QStringList AdoptedWithProxy () const;
		/** Adds the effect and returns its instance ID (empty on failure). */
		Q_INVOKABLE QString AddEffectByName (const QString& effectId, const QString& instanceId);
		/** Sets the source of the instance's path to the state (2 or 4). */
		Q_INVOKABLE void SetSourceState (const QString& instanceId, int state);
		Q_INVOKABLE int SourceState (const QString& instanceId) const;
		Q_INVOKABLE qint64 BuffersPlayed (const QString& instanceId) const;
		Q_INVOKABLE void OpenDialog (const QString& instanceId);
		/** Replaces the collection: maps of "id", "name" and "albums" (maps of "name"
		 * and "year").
		 */
		Q_INVOKABLE void SetArtists (const QVariantList& artists);
		/** The previews asked for: maps of "artist", "release" and "tracks" (a list of
		 * track name and length pairs as two-element lists).
		 */
		Q_INVOKABLE QVariantList Previews () const;

		TabClasses_t GetTabClasses () const override;
		void TabOpenRequested (const QByteArray& tabClass) override;
	signals:
		void addNewTab (const QString&, QWidget*);
		void removeTab (QWidget*);
		void changeTabName (QWidget*, const QString&);
		void changeTabIcon (QWidget*, const QIcon&);
		void statusBarChanged (QWidget*, const QString&);
		void raiseTab (QWidget*);
	private:
		void DropInstances ();
		SORNEL::IFilterElement* FindInstance (const QString& instanceId) const;
		QStringList AdoptedWithProxy_;
	};
}
