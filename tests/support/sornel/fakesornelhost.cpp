/*
 * Adopts plug-ins, keeps the filter plug-ins among them and runs their effects in separate
 * pipelines. AddPlugin fills Filters_, GetEffects gathers the descriptors anew at each call, and
 * AddEffect picks one by ID and stores its element and path together in Instances_. The invokable
 * methods work with strings and variants, and those that take an instance ID look the instance up
 * first. Teardown shuts the path down, deletes the element and then the path, because the element
 * was given a pointer to the path.
 */
#include "fakesornelhost.h"
#include <interfaces/iinfo.h>
#include <interfaces/sornel/ifilterconfigurator.h>
#include <interfaces/sornel/ifilterelement.h>
#include <interfaces/sornel/isornelplugin.h>
#include "fakeplaybacksource.h"
#include "fakesornelpath.h"
#include "fakesornelproxy.h"

namespace Velnor::TestSupport
{
	const QByteArray FakeSornelHost::GeneralClass = VELNOR_PLUGINCLASS_SORNEL_GENERAL;
	const QByteArray FakeSornelHost::FiltersProviderClass = VELNOR_PLUGINCLASS_SORNEL_FILTERSPROVIDER;

	FakeSornelHost::FakeSornelHost (const QByteArray& id, QObject *parent)
	: FakeHostPlugin { id, {}, {}, parent }
	, SornelProxy_ { std::make_shared<FakeSornelProxy> () }
	{
		Expects_ = { GeneralClass, FiltersProviderClass };
		// Must run before a FakeSornelPath creates its elements; further calls in the same process
		// do nothing.
		gst_init (nullptr, nullptr);
	}

	FakeSornelHost::~FakeSornelHost ()
	{
		DropInstances ();
	}

	void FakeSornelHost::AddPlugin (QObject *plugin)
	{
		FakeHostPlugin::AddPlugin (plugin);
		// By class name, as the player asks.
		if (const auto sp = static_cast<SORNEL::ISornelPlugin*> (plugin->qt_metacast ("ISornelPlugin")))
		{
			// The same proxy goes to all of them, so what SetArtists writes is what they read
			// through it.
			sp->SetSornelProxy (SornelProxy_);
			if (const auto info = qobject_cast<IInfo*> (plugin))
				AdoptedWithProxy_ << QString::fromUtf8 (info->GetUniqueID ());
		}
		if (qobject_cast<SORNEL::IFilterPlugin*> (plugin))
			Filters_ << plugin;
	}

	void FakeSornelHost::Release ()
	{
		// The instances were built by the plug-ins' factories, so they go before the base class
		// does its own release. The destructor repeats this and then finds an empty list.
		DropInstances ();
		FakeHostPlugin::Release ();
	}

	void FakeSornelHost::DropInstances ()
	{
		for (auto& instance : Instances_)
		{
			instance.Path_->Shutdown ();
			instance.Element_.reset ();
			delete instance.Path_;
		}
		Instances_.clear ();
	}

	FakeSornelProxy* FakeSornelHost::GetSornelProxy () const
	{
		return SornelProxy_.get ();
	}

	QList<SORNEL::EffectDescriptor> FakeSornelHost::GetEffects () const
	{
		QList<SORNEL::EffectDescriptor> result;
		for (const auto object : Filters_)
			result += qobject_cast<SORNEL::IFilterPlugin*> (object)->GetEffects ();
		return result;
	}

	SORNEL::IFilterElement* FakeSornelHost::AddEffect (const QByteArray& effectId, const QByteArray& instanceId)
	{
		// If two plug-ins offer the same ID, the one adopted first wins.
		for (const auto& effect : GetEffects ())
		{
			if (effect.ID_ != effectId)
				continue;

			const auto path = new FakeSornelPath { MeasureLevel_, nullptr };
			std::unique_ptr<SORNEL::IFilterElement> element { effect.EffectFactory_ (instanceId, path) };
			if (!element || !path->Insert (element->PipelineElement ()))
			{
				// Insert puts the element into the pipeline even when linking fails, so it has to
				// be taken out before it is deleted. With a null element Shutdown merely stops the
				// pipeline.
				path->Shutdown ();
				element.reset ();
				delete path;
				return nullptr;
			}
			// Called after Insert, when the effect is linked and the pipeline has been told to go
			// to READY.
			element->PostAdd (path);
			// Taken before the move below, which leaves the unique_ptr null.
			const auto raw = element.get ();
			Instances_.push_back ({ std::move (element), path });
			return raw;
		}
		return nullptr;
	}

	FakeSornelPath* FakeSornelHost::GetPath (SORNEL::IFilterElement *element) const
	{
		// Stored elements are not null, so a null argument finds nothing. Callers rely on this
		// when they pass on the result of FindInstance for an unknown ID.
		for (const auto& instance : Instances_)
			if (instance.Element_.get () == element)
				return instance.Path_;
		return nullptr;
	}

	void FakeSornelHost::SetMeasureLevel (bool measure)
	{
		MeasureLevel_ = measure;
	}

	void FakeSornelHost::RemoveEffect (SORNEL::IFilterElement *element)
	{
		for (auto i = Instances_.begin (); i != Instances_.end (); ++i)
			if (i->Element_.get () == element)
			{
				i->Path_->Shutdown ();
				i->Element_.reset ();
				delete i->Path_;
				// Invalidates the iterator, hence the return right after it.
				Instances_.erase (i);
				return;
			}
	}

	QStringList FakeSornelHost::EffectIds () const
	{
		QStringList result;
		for (const auto& effect : GetEffects ())
			result << QString::fromUtf8 (effect.ID_);
		return result;
	}

	QStringList FakeSornelHost::AdoptedWithProxy () const
	{
		return AdoptedWithProxy_;
	}

	QString FakeSornelHost::AddEffectByName (const QString& effectId, const QString& instanceId)
	{
		const auto element = AddEffect (effectId.toUtf8 (), instanceId.toUtf8 ());
		return element ? QString::fromUtf8 (element->InstanceId ()) : QString {};
	}

	SORNEL::IFilterElement* FakeSornelHost::FindInstance (const QString& instanceId) const
	{
		for (const auto& instance : Instances_)
			if (instance.Element_->InstanceId () == instanceId.toUtf8 ())
				return instance.Element_.get ();
		return nullptr;
	}

	void FakeSornelHost::SetSourceState (const QString& instanceId, int state)
	{
		if (const auto path = GetPath (FindInstance (instanceId)))
			path->GetSource ()->SetState (static_cast<SORNEL::SourceState> (state));
	}

	int FakeSornelHost::SourceState (const QString& instanceId) const
	{
		const auto path = GetPath (FindInstance (instanceId));
		// An unknown instance gives -1, which BuffersPlayed also uses to tell it from a path that
		// has played 0 buffers.
		return path ? path->GetSource ()->GetState () : -1;
	}

	qint64 FakeSornelHost::BuffersPlayed (const QString& instanceId) const
	{
		const auto path = GetPath (FindInstance (instanceId));
		return path ? path->BuffersPlayed () : -1;
	}

	void FakeSornelHost::OpenDialog (const QString& instanceId)
	{
		if (const auto element = FindInstance (instanceId))
			if (const auto configurator = element->GetConfigurator ())
				configurator->OpenDialog ();
	}

	void FakeSornelHost::SetArtists (const QVariantList& artists)
	{
		auto& collection = SornelProxy_->Artists_;
		collection.clear ();
		for (const auto& artistVar : artists)
		{
			// The map is const, so a missing key reads as an empty value: an album without "year"
			// gets the year 0.
			const auto& artist = artistVar.toMap ();
			QList<QPair<QString, int>> albums;
			for (const auto& albumVar : artist ["albums"].toList ())
			{
				const auto& album = albumVar.toMap ();
				albums.append ({ album ["name"].toString (), album ["year"].toInt () });
			}
			collection << FakeSornelProxy::MakeArtist (artist ["id"].toInt (), artist ["name"].toString (), albums);
		}
	}

	QVariantList FakeSornelHost::Previews () const
	{
		QVariantList result;
		for (const auto& preview : SornelProxy_->Previews_)
		{
			QVariantList tracks;
			// The inner list is wrapped in a QVariant because << would otherwise append its items
			// one by one. Tracks ("A", 90) and ("B", 200) give two lists of two, not one list of
			// four.
			for (const auto& track : preview.Tracks_)
				tracks << QVariant { QVariantList { track.first, track.second } };
			result << QVariantMap { { "artist", preview.Artist_ }, { "release", preview.Release_ }, { "tracks", tracks } };
		}
		return result;
	}

	TabClasses_t FakeSornelHost::GetTabClasses () const
	{
		return {};
	}

	void FakeSornelHost::TabOpenRequested (const QByteArray&)
	{
	}
}
