#pragma once

#include <QObject>
#include <interfaces/sornel/ipath.h>

namespace Velnor::TestSupport
{
	/** The playback source of a FakeSornelPath: state 4 sets the pipeline to PLAYING,
	 * state 2 to READY. The state changes, and stateChanged is emitted (on the GUI
	 * thread), once the pipeline reports that it reached the new state.
	 *
	 * With HoldPlaying (true) the report of PLAYING is kept back until ReleasePlaying (),
	 * so a test can act while the source is still on its way to playing.
	 */
	class FakePlaybackSource : public QObject
							 , public SORNEL::IPlaybackSource
	{
		Q_OBJECT

		GstElement * const Pipeline_;
		SORNEL::SourceState State_ = SORNEL::SourceStateStopped;
		bool Hold_ = false;
		bool Held_ = false;
	public:
		/** Every state asked for, in order. */
		QList<SORNEL::SourceState> Requested_;

		explicit FakePlaybackSource (GstElement *pipeline, QObject *parent = nullptr);

		QObject* AsObject () override;
		SORNEL::SourceState GetState () const override;
		void SetState (SORNEL::SourceState state) override;

		void HoldPlaying (bool hold);
		/** Reports a PLAYING that was held back. */
		void ReleasePlaying ();
		bool IsHeld () const;

		/** From the bus: the pipeline reached the GStreamer state (any thread). */
		void HandlePipelineState (GstState state);
	private:
		Q_INVOKABLE void reached (int state);
	signals:
		void stateChanged (SORNEL::SourceState newState, SORNEL::SourceState oldState);
	};
}
