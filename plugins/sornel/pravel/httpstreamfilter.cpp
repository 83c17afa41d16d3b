/*
 * Passes audio through unchanged while offering it as an Ogg Vorbis stream over HTTP. A tee feeds
 * a queue towards the output at all times, and a second branch of queue, converter, encoder, muxer
 * and descriptor sink is put into the bin only while there are clients. The first client starts
 * the source if needed and links the branch; the last one to leave takes it out again. Clients
 * come from the server as descriptors, and what the sink reports about them is sent back through
 * queued calls.
 */
#include "httpstreamfilter.h"
#include <QUuid>
#include <QtDebug>
#include <util/util/signature.h>
#include "filterconfigurator.h"
#include "gstutil.h"
#include "httpserver.h"

namespace Velnor::SORNEL::Pravel
{
	namespace
	{
		QByteArray MakeInstanceId (const QByteArray& given)
		{
			// The ID names the settings group, so the caller must pass the same one again to get
			// the same settings; an empty one starts a fresh group under a new UUID.
			return given.isEmpty () ? QUuid::createUuid ().toByteArray () : given;
		}

		// GStreamer's client statuses of a client the sink removed, and of one too slow.
		constexpr int ClientStatusRemoved = 2;
		constexpr int ClientStatusSlow = 3;

		void HandleClientRemoved (GstElement*, gint descriptor, gint status, gpointer filter)
		{
			static_cast<HttpStreamFilter*> (filter)->HandleRemoved (descriptor, status);
		}

		void HandleClientDescriptorRemoved (GstElement*, gint descriptor, gpointer filter)
		{
			static_cast<HttpStreamFilter*> (filter)->HandleDescriptorRemoved (descriptor);
		}
	}

	// Members are initialised in the order of their declaration, so InstanceId_ must be declared
	// before Configurator_, and Tee_ before TeeTemplate_, which is looked up in the tee's class.
	HttpStreamFilter::HttpStreamFilter (const QByteArray& effectId, const QByteArray& instanceId, IPath *path)
	: EffectId_ { effectId }
	, InstanceId_ { MakeInstanceId (instanceId) }
	, Path_ { path }
	, Configurator_ { new FilterConfigurator { QString::fromUtf8 (InstanceId_.constData ()), this } }
	, Elem_ { gst_bin_new (nullptr) }
	, Tee_ { gst_element_factory_make ("tee", nullptr) }
	, TeeTemplate_ { gst_element_class_get_pad_template (GST_ELEMENT_GET_CLASS (Tee_), "src_%u") }
	, AudioQueue_ { gst_element_factory_make ("queue", nullptr) }
	, StreamQueue_ { gst_element_factory_make ("queue", nullptr) }
	, AudioConvert_ { gst_element_factory_make ("audioconvert", nullptr) }
	, Encoder_ { gst_element_factory_make ("vorbisenc", nullptr) }
	, Muxer_ { gst_element_factory_make ("oggmux", nullptr) }
	, Sink_ { gst_element_factory_make ("multifdsink", nullptr) }
	, Server_ { new HttpServer { this } }
	{
		// String-based connections look argument types up by their spelling when a call is queued,
		// so the type is registered under both names.
		qRegisterMetaType<SourceState> ("SORNEL::SourceState");
		qRegisterMetaType<SourceState> ("Velnor::SORNEL::SourceState");

		if (!Sink_)
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot create multisocketsink";

		// Leaving the bin drops the bin's reference, so the filter holds one of its own on each
		// branch element until the destructor. An element whose plugin is missing is null and is
		// skipped.
		for (const auto elem : GetBranch ())
			if (elem)
				gst_object_ref (elem);

		gst_bin_add_many (GST_BIN (Elem_), Tee_, AudioQueue_, nullptr);
		TeeAudioPad_ = gst_element_request_pad (Tee_, TeeTemplate_, nullptr, nullptr);
		const auto audioSink = gst_element_get_static_pad (AudioQueue_, "sink");
		gst_pad_link (TeeAudioPad_, audioSink);
		gst_object_unref (audioSink);

		// With "async" off the sink does not hold up the pipeline's state change waiting for data,
		// and with "sync" off it writes buffers as they come instead of by the clock. In time
		// format "units-max" counts nanoseconds and must be passed as a 64-bit value, since
		// g_object_set takes it through varargs.
		if (Sink_)
			g_object_set (Sink_,
					"recover-policy", 3,
					"sync-method", 1,
					"async", FALSE,
					"sync", FALSE,
					// Without a bound a client that never reads has every buffer queued for it.
					"unit-format", GST_FORMAT_TIME,
					"units-max", SlowClientLimit,
					nullptr);
		// The sink refuses clients in the NULL state, and clients are added to it while
		// the branch is still out of the bin (a client joining during the wait, a
		// client re-added after the sink dropped it).
		if (Sink_)
			gst_element_set_state (Sink_, GST_STATE_READY);

		// Seen from outside the bin is a plain one-in, one-out element; the streaming branch ends
		// in its own sink and needs no pad here.
		GstUtil::MakeGhostPad (Tee_, Elem_, "sink");
		GstUtil::MakeGhostPad (AudioQueue_, Elem_, "src");

		connect (Server_,
				&HttpServer::gotClient,
				this,
				&HttpStreamFilter::handleClient);
		connect (Server_,
				&HttpServer::clientDisconnected,
				this,
				&HttpStreamFilter::handleClientDisconnected);

		if (Sink_)
		{
			g_signal_connect (Sink_, "client-removed", G_CALLBACK (&HandleClientRemoved), this);
			g_signal_connect (Sink_, "client-fd-removed", G_CALLBACK (&HandleClientDescriptorRemoved), this);
		}
	}

	HttpStreamFilter::~HttpStreamFilter ()
	{
		// Disconnected first, since stopping the sink makes it drop its clients, and its callbacks
		// would then reach a filter being destroyed.
		if (Sink_)
			g_signal_handlers_disconnect_by_data (Sink_, this);
		for (const auto elem : GetBranch ())
			if (elem)
			{
				// GStreamer requires an element to be in the NULL state before its last reference
				// goes.
				gst_element_set_state (elem, GST_STATE_NULL);
				gst_object_unref (elem);
			}
	}

	QByteArray HttpStreamFilter::EffectId () const
	{
		return EffectId_;
	}

	QByteArray HttpStreamFilter::InstanceId () const
	{
		return InstanceId_;
	}

	IFilterConfigurator* HttpStreamFilter::GetConfigurator () const
	{
		return Configurator_;
	}

	// A sync handler runs on the thread that posts the message, so HandleError may be called off
	// the main thread.
	void HttpStreamFilter::PostAdd (IPath *path)
	{
		path->AddSyncHandler ([this] (GstBus*, GstMessage *msg) { return HandleError (msg); }, this);
	}

	GstElement* HttpStreamFilter::PipelineElement () const
	{
		return Elem_;
	}

	void HttpStreamFilter::SetQuality (double quality)
	{
		if (Encoder_)
			g_object_set (Encoder_, "quality", static_cast<gfloat> (quality), nullptr);
	}

	HttpServer* HttpStreamFilter::GetServer () const
	{
		return Server_;
	}

	QList<GstElement*> HttpStreamFilter::GetBranch () const
	{
		return { StreamQueue_, AudioConvert_, Encoder_, Muxer_, Sink_ };
	}

	bool HttpStreamFilter::IsBranchLinked () const
	{
		// The tee's pad doubles as the flag: it is set by CreatePad and cleared by RemovePad.
		return TeeStreamPad_;
	}

	QList<int> HttpStreamFilter::GetPendingClients () const
	{
		return PendingClients_;
	}

	// Takes a client according to what is running. Say the source is paused: client A makes the
	// count 1, starts the source and is kept pending; B finds the count at 1 and goes straight to
	// the sink. Once the source plays, the branch is linked and A is added too.
	void HttpStreamFilter::handleClient (int descriptor)
	{
		if (ClientsCount_)
			g_signal_emit_by_name (Sink_, "add", descriptor);
		else
		{
			const auto source = Path_->SourceObject ();
			// Recorded for the first client only, so later ones do not overwrite it with the
			// playing state that the first one caused.
			PrevSourceState_ = source->GetState ();
			if (PrevSourceState_ == SourceStatePlaying)
			{
				CreatePad ();
				g_signal_emit_by_name (Sink_, "add", descriptor);
			}
			else
			{
				connect (source->AsObject (),
						SIGNAL (stateChanged (SORNEL::SourceState, SORNEL::SourceState)),
						this,
						SLOT (checkCreatePad (SORNEL::SourceState)),
						Qt::UniqueConnection);
				source->SetState (SourceStatePlaying);
				PendingClients_ << descriptor;
			}
		}

		++ClientsCount_;
	}

	void HttpStreamFilter::checkCreatePad (SourceState state)
	{
		if (state != SourceStatePlaying)
			return;

		// Done before the branch is built, or the next change to playing would build it a second
		// time.
		StopWaiting ();
		CreatePad ();
		for (const auto descriptor : PendingClients_)
			g_signal_emit_by_name (Sink_, "add", descriptor);
		PendingClients_.clear ();
	}

	// The two signature strings must match those in handleClient exactly, or nothing is
	// disconnected.
	void HttpStreamFilter::StopWaiting ()
	{
		disconnect (Path_->SourceObject ()->AsObject (),
				SIGNAL (stateChanged (SORNEL::SourceState, SORNEL::SourceState)),
				this,
				SLOT (checkCreatePad (SORNEL::SourceState)));
	}

	void HttpStreamFilter::CreatePad ()
	{
		qDebug () << VELNOR_FUNC_INFO;
		gst_bin_add_many (GST_BIN (Elem_), StreamQueue_, AudioConvert_, Encoder_, Muxer_, Sink_, nullptr);
		gst_element_link_many (StreamQueue_, AudioConvert_, Encoder_, Muxer_, Sink_, nullptr);
		// Elements added to a running bin keep their old state until they are told to follow it.
		for (const auto elem : GetBranch ())
			gst_element_sync_state_with_parent (elem);

		// The tee is linked last because buffers flow from that moment, and an element not yet
		// active would refuse them.
		TeeStreamPad_ = gst_element_request_pad (Tee_, TeeTemplate_, nullptr, nullptr);
		const auto queueSink = gst_element_get_static_pad (StreamQueue_, "sink");
		gst_pad_link (TeeStreamPad_, queueSink);
		gst_object_unref (queueSink);
	}

	// Undoes handleClient for one client, and for the last one also the branch and the source's
	// start. With two clients the count goes from 2 to 1 and nothing else changes; from 1 to 0 the
	// branch comes out.
	void HttpStreamFilter::handleClientDisconnected (int descriptor)
	{
		const auto pending = PendingClients_.indexOf (descriptor);
		if (pending >= 0)
			// Never handed to the sink.
			PendingClients_.removeAt (pending);
		else
			g_signal_emit_by_name (Sink_, "remove", descriptor);

		if (--ClientsCount_)
			return;

		if (TeeStreamPad_)
			RemovePad ();
		else
			// Gone before the source played: the branch was never linked.
			StopWaiting ();

		// A source that was not playing before the first client ends up stopped, even if it had
		// been paused; one that was playing goes on.
		if (PrevSourceState_ != SourceStatePlaying)
			Path_->SourceObject ()->SetState (SourceStateStopped);
	}

	void HttpStreamFilter::RemovePad ()
	{
		const auto queueSink = gst_element_get_static_pad (StreamQueue_, "sink");
		gst_pad_unlink (TeeStreamPad_, queueSink);
		gst_object_unref (queueSink);
		gst_element_release_request_pad (Tee_, TeeStreamPad_);
		// Releasing a request pad does not drop the caller's reference from requesting it, so that
		// is given back separately.
		gst_object_unref (TeeStreamPad_);
		TeeStreamPad_ = nullptr;

		gst_element_unlink_many (StreamQueue_, AudioConvert_, Encoder_, Muxer_, Sink_, nullptr);
		// The elements survive on the filter's own references and keep their state, so the sink
		// does not fall back to NULL, where it would refuse clients.
		gst_bin_remove_many (GST_BIN (Elem_), StreamQueue_, AudioConvert_, Encoder_, Muxer_, Sink_, nullptr);
	}

	// Called from the sink, possibly on its own thread, so it touches only the locked set or
	// queues a call. A slow client is just noted here and closed by HandleDescriptorRemoved;
	// statuses other than slow and removed are ignored.
	void HttpStreamFilter::HandleRemoved (int descriptor, int status)
	{
		if (status == ClientStatusSlow)
		{
			qDebug () << "dropping slow client" << descriptor;
			// Its connection is closed once the sink no longer uses the descriptor.
			QMutexLocker locker { &SlowClientsLock_ };
			SlowClients_ << descriptor;
			return;
		}
		if (status != ClientStatusRemoved)
			return;

		qDebug () << "detected client removal because of" << status << "; scheduling readd...";
		// Queued so that the sink is not re-entered from its own signal. After an ordinary
		// disconnect the server has erased the client by the time this runs, and readdFd then does
		// nothing.
		QMetaObject::invokeMethod (this, "readdFd", Qt::QueuedConnection, Q_ARG (int, descriptor));
	}

	void HttpStreamFilter::HandleDescriptorRemoved (int descriptor)
	{
		{
			QMutexLocker locker { &SlowClientsLock_ };
			// Removing and testing in one step lets just the clients noted as slow go on, each
			// once.
			if (!SlowClients_.remove (descriptor))
				return;
		}
		const auto server = Server_;
		// Sockets must be used on the server's thread, hence the queued call. DropClient then
		// leads to clientDisconnected, which keeps the client count right.
		QMetaObject::invokeMethod (server, [server, descriptor] { server->DropClient (descriptor); }, Qt::QueuedConnection);
	}

	void HttpStreamFilter::readdFd (int descriptor)
	{
		// The client may have gone (and its descriptor number been reused) meanwhile.
		if (!Server_->GetClientDescriptors ().contains (descriptor))
			return;
		g_signal_emit_by_name (Sink_, "add", descriptor);
	}

	GstBusSyncReply HttpStreamFilter::HandleError (GstMessage *message)
	{
		if (GST_MESSAGE_TYPE (message) != GST_MESSAGE_ERROR)
			return GST_BUS_PASS;

		const auto source = GST_MESSAGE_SRC (message);
		// Errors of these three elements stop here, so a streaming failure does not reach the rest
		// of the player as a playback error; those of other elements pass on.
		if (source != GST_OBJECT (StreamQueue_) &&
				source != GST_OBJECT (Encoder_) &&
				source != GST_OBJECT (Sink_))
			return GST_BUS_PASS;

		qDebug () << VELNOR_FUNC_INFO << "detected stream error";
		// GStreamer leaves freeing a dropped message to the handler that drops it.
		gst_message_unref (message);
		return GST_BUS_DROP;
	}
}
