/*
 * Builds a small GStreamer pipeline around one effect and records what happens in it. The
 * constructor creates the fixed elements, Insert links the effect between them and Shutdown undoes
 * that. Bus messages pass through HandleBus to Dispatch on the posting thread, which informs the
 * playback source, reads level reports and then asks the handlers. Lock_ guards the handler list
 * and the recorded values, since GStreamer threads write them while a test reads them.
 */
#include "fakesornelpath.h"
#include <QMutexLocker>
#include "fakeplaybacksource.h"

namespace Velnor::TestSupport
{
	FakeSornelPath::FakeSornelPath (QObject *parent)
	: FakeSornelPath { false, parent }
	{
	}

	FakeSornelPath::FakeSornelPath (bool measure, QObject *parent)
	: QObject { parent }
	, Pipeline_ { gst_pipeline_new (nullptr) }
	, Source_ { gst_element_factory_make ("audiotestsrc", nullptr) }
	, Sink_ { gst_element_factory_make ("fakesink", nullptr) }
	, PlaybackSource_ { new FakePlaybackSource { Pipeline_, this } }
	{
		g_object_set (Source_, "is-live", TRUE, nullptr);
		// The handoff signal, which drives the buffer count, is emitted only with signal-handoffs
		// set.
		g_object_set (Sink_, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
		g_signal_connect (Sink_, "handoff", G_CALLBACK (&FakeSornelPath::HandleHandoff), this);
		// The bin takes ownership of its elements, so the destructor releases just the pipeline.
		gst_bin_add_many (GST_BIN (Pipeline_), Source_, Sink_, nullptr);
		if (measure)
		{
			g_object_set (Source_, "wave", 5, nullptr);
			Level_ = gst_element_factory_make ("level", nullptr);
			// g_object_set is variadic and reads a 64-bit value here, hence the cast. An interval
			// of 50 ms gives about 20 reports per second of audio.
			g_object_set (Level_, "post-messages", TRUE, "interval", static_cast<guint64> (50 * GST_MSECOND), nullptr);
			gst_bin_add (GST_BIN (Pipeline_), Level_);
			gst_element_link (Level_, Sink_);
		}

		const auto bus = gst_pipeline_get_bus (GST_PIPELINE (Pipeline_));
		gst_bus_set_sync_handler (bus, &FakeSornelPath::HandleBus, this, nullptr);
		gst_object_unref (bus);
	}

	FakeSornelPath::~FakeSornelPath ()
	{
		Shutdown ();
		const auto bus = gst_pipeline_get_bus (GST_PIPELINE (Pipeline_));
		// The handler holds a bare pointer to this object, and the bus may outlive it if something
		// else holds a reference.
		gst_bus_set_sync_handler (bus, nullptr, nullptr, nullptr);
		gst_object_unref (bus);
		gst_object_unref (Pipeline_);
	}

	bool FakeSornelPath::Insert (GstElement *effect)
	{
		// Set before linking, so that Shutdown can also remove an effect that failed to link.
		Effect_ = effect;
		gst_bin_add (GST_BIN (Pipeline_), effect);
		if (!gst_element_link_many (Source_, effect, Level_ ? Level_ : Sink_, nullptr))
			return false;
		gst_element_set_state (Pipeline_, GST_STATE_READY);
		return true;
	}

	void FakeSornelPath::Shutdown ()
	{
		// Going to NULL first stops the streaming threads, so no data flows while the effect is
		// unlinked. A second call finds Effect_ null and skips the rest.
		gst_element_set_state (Pipeline_, GST_STATE_NULL);
		if (Effect_)
		{
			gst_element_unlink_many (Source_, Effect_, Level_ ? Level_ : Sink_, nullptr);
			gst_bin_remove (GST_BIN (Pipeline_), Effect_);
			Effect_ = nullptr;
		}
	}

	void FakeSornelPath::AddSyncHandler (const SORNEL::SyncHandler_f& handler, QObject *owner)
	{
		{
			QMutexLocker locker { &Lock_ };
			Handlers_.append ({ handler, owner });
		}
		// Emitted on the owner's thread while the handler may run on another one: the
		// lock makes the removal wait for a call in progress.
		connect (owner,
				&QObject::destroyed,
				this,
				[this, owner]
				{
					// The direct connection runs this during the owner's destruction. All entries
					// of the owner go at once; if it added several handlers, the later runs find
					// none left.
					QMutexLocker locker { &Lock_ };
					for (auto i = Handlers_.begin (); i != Handlers_.end (); )
						i = i->Owner_ == owner ? Handlers_.erase (i) : i + 1;
				},
				Qt::DirectConnection);
	}

	void FakeSornelPath::Reserved2 ()
	{
	}

	void FakeSornelPath::Reserved3 ()
	{
	}

	SORNEL::IPlaybackSource* FakeSornelPath::SourceObject () const
	{
		return PlaybackSource_;
	}

	FakePlaybackSource* FakeSornelPath::GetSource () const
	{
		return PlaybackSource_;
	}

	GstElement* FakeSornelPath::GetPipeline () const
	{
		return Pipeline_;
	}

	void FakeSornelPath::PostError (GstElement *from, const QString& text)
	{
		const auto error = g_error_new_literal (GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, text.toUtf8 ().constData ());
		gst_element_post_message (from, gst_message_new_error (GST_OBJECT (from), error, "posted by the test"));
		g_error_free (error);
	}

	QStringList FakeSornelPath::HostErrors () const
	{
		QMutexLocker locker { &Lock_ };
		return HostErrors_;
	}

	qint64 FakeSornelPath::BuffersPlayed () const
	{
		QMutexLocker locker { &Lock_ };
		return Buffers_;
	}

	qint64 FakeSornelPath::LevelReports () const
	{
		QMutexLocker locker { &Lock_ };
		return LevelReports_;
	}

	double FakeSornelPath::LastRms () const
	{
		QMutexLocker locker { &Lock_ };
		return LastRms_;
	}

	GstBusSyncReply FakeSornelPath::HandleBus (GstBus *bus, GstMessage *msg, gpointer self)
	{
		return static_cast<FakeSornelPath*> (self)->Dispatch (bus, msg);
	}

	void FakeSornelPath::HandleHandoff (GstElement*, GstBuffer*, GstPad*, gpointer self)
	{
		const auto path = static_cast<FakeSornelPath*> (self);
		QMutexLocker locker { &path->Lock_ };
		++path->Buffers_;
	}

	GstBusSyncReply FakeSornelPath::Dispatch (GstBus *bus, GstMessage *msg)
	{
		if (GST_MESSAGE_TYPE (msg) == GST_MESSAGE_STATE_CHANGED &&
				GST_MESSAGE_SRC (msg) == GST_OBJECT (Pipeline_))
		{
			GstState newState = GST_STATE_NULL;
			gst_message_parse_state_changed (msg, nullptr, &newState, nullptr);
			// Done before the handlers are asked, so one that drops the message cannot hide the
			// new state from the source.
			PlaybackSource_->HandlePipelineState (newState);
		}

		// Held while the handlers run. The mutex is not recursive, so a handler must not call
		// AddSyncHandler, PostError or the locked getters of this path: it would wait for itself.
		QMutexLocker locker { &Lock_ };
		if (Level_ && GST_MESSAGE_TYPE (msg) == GST_MESSAGE_ELEMENT && GST_MESSAGE_SRC (msg) == GST_OBJECT (Level_))
			if (const auto rms = gst_structure_get_value (gst_message_get_structure (msg), "rms"))
			{
				// One value per channel: -20 and -22 dB are kept as -21. An empty array is not
				// counted, which also avoids dividing by zero.
				const auto array = static_cast<GValueArray*> (g_value_get_boxed (rms));
				double sum = 0;
				G_GNUC_BEGIN_IGNORE_DEPRECATIONS
				for (guint i = 0; i < array->n_values; ++i)
					sum += g_value_get_double (g_value_array_get_nth (array, i));
				G_GNUC_END_IGNORE_DEPRECATIONS
				if (array->n_values)
				{
					LastRms_ = sum / array->n_values;
					++LevelReports_;
				}
			}

		// The first handler to drop the message ends the round. The message is then that handler's
		// to release, so it is not unreferenced here.
		for (const auto& handler : Handlers_)
			if (handler.Func_ (bus, msg) == GST_BUS_DROP)
				return GST_BUS_DROP;

		if (GST_MESSAGE_TYPE (msg) == GST_MESSAGE_ERROR)
			HostErrors_ << QString::fromUtf8 (GST_OBJECT_NAME (GST_MESSAGE_SRC (msg)));
		// Whoever drops a message in a sync handler must release it. Passing it on would only
		// queue it on a bus that this class does not read.
		gst_message_unref (msg);
		return GST_BUS_DROP;
	}
}
