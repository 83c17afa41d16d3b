#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <gst/gst.h>
#include <interfaces/sornel/ifilterelement.h>
#include <interfaces/sornel/ipath.h>

namespace Velnor::SORNEL::Pravel
{
	class FilterConfigurator;
	class HttpServer;

	/** The HTTP streaming effect: a bin whose tee passes the audio on unchanged and,
	 * while HTTP clients listen, feeds a branch that encodes it as Ogg Vorbis into every
	 * client's socket.
	 *
	 * The first client starts a stopped source and the branch is linked once it plays;
	 * the last client leaving unlinks the branch and stops the source again if this
	 * filter started it.
	 *
	 * A client that falls more than SlowClientLimit behind is dropped by the sink, and
	 * its connection is closed; the others go on.
	 */
	class HttpStreamFilter : public QObject
						   , public IFilterElement
	{
		Q_OBJECT

		const QByteArray EffectId_;
		const QByteArray InstanceId_;
		IPath * const Path_;

		FilterConfigurator *Configurator_;

		GstElement *Elem_;
		GstElement *Tee_;
		GstPadTemplate *TeeTemplate_;

		GstElement *AudioQueue_;

		GstElement *StreamQueue_;
		GstElement *AudioConvert_;
		GstElement *Encoder_;
		GstElement *Muxer_;
		GstElement *Sink_;

		HttpServer *Server_;

		GstPad *TeeAudioPad_;
		GstPad *TeeStreamPad_ = nullptr;

		int ClientsCount_ = 0;
		SourceState PrevSourceState_ = SourceStateUnknown;
		QList<int> PendingClients_;

		QMutex SlowClientsLock_;
		QSet<int> SlowClients_;
	public:
		/** How much audio, in nanoseconds, the sink keeps for a client that does not read. */
		static constexpr gint64 SlowClientLimit = 5 * GST_SECOND;

		HttpStreamFilter (const QByteArray& effectId, const QByteArray& instanceId, IPath *path);
		~HttpStreamFilter () override;

		QByteArray EffectId () const override;
		QByteArray InstanceId () const override;
		IFilterConfigurator* GetConfigurator () const override;
		void PostAdd (IPath *path) override;
		GstElement* PipelineElement () const override;

		void SetQuality (double quality);

		HttpServer* GetServer () const;
		/** The branch's elements, for the tests: queue, converter, encoder, muxer, sink. */
		QList<GstElement*> GetBranch () const;
		bool IsBranchLinked () const;
		QList<int> GetPendingClients () const;

		/** From the sink's "client-removed" (any thread). */
		void HandleRemoved (int descriptor, int status);
		/** From the sink's "client-fd-removed" (any thread): the sink has let go of it. */
		void HandleDescriptorRemoved (int descriptor);
		/** The synchronous bus handler. */
		GstBusSyncReply HandleError (GstMessage *message);
	private:
		void CreatePad ();
		void RemovePad ();
		void StopWaiting ();
	private slots:
		void handleClient (int descriptor);
		void handleClientDisconnected (int descriptor);
		void checkCreatePad (SORNEL::SourceState state);
		void readdFd (int descriptor);
	};
}
