#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <interfaces/sornel/ipath.h>

namespace Velnor::TestSupport
{
	class FakePlaybackSource;

	/** The playback path of the fake media player:
	 * audiotestsrc is-live=true ! <effect> ! fakesink sync=true, stopped (READY) at first.
	 * A measuring path plays white noise and puts "level" after the effect:
	 * audiotestsrc wave=white-noise ! <effect> ! level ! fakesink; it keeps the RMS of
	 * the last level report (LevelReports counts them).
	 *
	 * Its bus is dispatched synchronously, on the posting thread, to the handlers of
	 * AddSyncHandler while their owners live, in the order they were added; a message no
	 * handler dropped reaches the host, which keeps the names of the sources of the errors
	 * among them (HostErrors) and releases it.
	 */
	class FakeSornelPath : public QObject
						 , public SORNEL::IPath
	{
		Q_OBJECT

		GstElement *Pipeline_;
		GstElement *Source_;
		GstElement *Sink_;
		GstElement *Effect_ = nullptr;
		GstElement *Level_ = nullptr;
		FakePlaybackSource *PlaybackSource_;

		struct Handler
		{
			SORNEL::SyncHandler_f Func_;
			QObject *Owner_;
		};
		mutable QMutex Lock_;
		QList<Handler> Handlers_;
		QStringList HostErrors_;
		qint64 Buffers_ = 0;
		qint64 LevelReports_ = 0;
		double LastRms_ = 0;
	public:
		explicit FakeSornelPath (QObject *parent = nullptr);
		FakeSornelPath (bool measure, QObject *parent);
		~FakeSornelPath () override;

		/** Puts the effect between the source and the sink; the pipeline takes it. */
		bool Insert (GstElement *effect);
		/** Stops the pipeline (NULL) and takes the effect out of it, before its filter
		 * goes; the path cannot play afterwards.
		 */
		void Shutdown ();

		void AddSyncHandler (const SORNEL::SyncHandler_f& handler, QObject *owner) override;
		void Reserved2 () override;
		void Reserved3 () override;
		SORNEL::IPlaybackSource* SourceObject () const override;

		FakePlaybackSource* GetSource () const;
		GstElement* GetPipeline () const;
		/** Posts the error on the bus as coming from the element (synchronously dispatched). */
		void PostError (GstElement *from, const QString& text);
		QStringList HostErrors () const;
		/** Buffers that reached the fake sink so far. */
		qint64 BuffersPlayed () const;
		/** Level reports of a measuring path so far. */
		qint64 LevelReports () const;
		/** The RMS of the last level report, dB, averaged over the channels. */
		double LastRms () const;
	private:
		static GstBusSyncReply HandleBus (GstBus*, GstMessage*, gpointer);
		static void HandleHandoff (GstElement*, GstBuffer*, GstPad*, gpointer);
		GstBusSyncReply Dispatch (GstBus*, GstMessage*);
	};
}
