/*
 * Turns state requests into GStreamer state changes and announces a state once the pipeline has
 * got there. SetState drives the pipeline; HandlePipelineState brings its reports back through the
 * event loop to reached, which alone changes State_ and emits stateChanged.
 */
#include "fakeplaybacksource.h"

namespace Velnor::TestSupport
{
	FakePlaybackSource::FakePlaybackSource (GstElement *pipeline, QObject *parent)
	: QObject { parent }
	, Pipeline_ { pipeline }
	{
		qRegisterMetaType<SORNEL::SourceState> ("SORNEL::SourceState");
		qRegisterMetaType<SORNEL::SourceState> ("Velnor::SORNEL::SourceState");
	}

	QObject* FakePlaybackSource::AsObject ()
	{
		return this;
	}

	SORNEL::SourceState FakePlaybackSource::GetState () const
	{
		return State_;
	}

	void FakePlaybackSource::SetState (SORNEL::SourceState state)
	{
		// Recorded before the switch, so states that do nothing here are listed too.
		Requested_ << state;
		switch (state)
		{
		case SORNEL::SourceStatePlaying:
			gst_element_set_state (Pipeline_, GST_STATE_PLAYING);
			break;
		case SORNEL::SourceStateStopped:
			// A stop cancels a held report; otherwise ReleasePlaying would still try to deliver
			// it.
			Held_ = false;
			gst_element_set_state (Pipeline_, GST_STATE_READY);
			// READY is reached synchronously: the bus report may come before or after.
			reached (SORNEL::SourceStateStopped);
			break;
		default:
			break;
		}
	}

	void FakePlaybackSource::HoldPlaying (bool hold)
	{
		Hold_ = hold;
	}

	void FakePlaybackSource::ReleasePlaying ()
	{
		// Cleared before reached is called, which would otherwise hold the report again.
		Hold_ = false;
		if (Held_)
		{
			Held_ = false;
			reached (SORNEL::SourceStatePlaying);
		}
	}

	bool FakePlaybackSource::IsHeld () const
	{
		return Held_;
	}

	void FakePlaybackSource::HandlePipelineState (GstState state)
	{
		int mapped = 0;
		if (state == GST_STATE_PLAYING)
			mapped = SORNEL::SourceStatePlaying;
		else if (state == GST_STATE_READY)
			mapped = SORNEL::SourceStateStopped;
		else
			return;
		QMetaObject::invokeMethod (this, "reached", Qt::QueuedConnection, Q_ARG (int, mapped));
	}

	void FakePlaybackSource::reached (int value)
	{
		const auto state = static_cast<SORNEL::SourceState> (value);
		if (state == SORNEL::SourceStatePlaying)
		{
			GstState current = GST_STATE_NULL;
			// A timeout of 0 reads the current state without waiting.
			gst_element_get_state (Pipeline_, &current, nullptr, 0);
			// A report overtaken by a later stop.
			if (current != GST_STATE_PLAYING)
				return;
			if (Hold_)
			{
				Held_ = true;
				return;
			}
		}
		// A stop arrives twice, directly from SetState and as the queued report; the second
		// changes nothing.
		if (state == State_)
			return;
		const auto old = State_;
		State_ = state;
		emit stateChanged (state, old);
	}
}
