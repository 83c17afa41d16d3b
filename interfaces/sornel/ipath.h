#pragma once

#include <functional>
#include <QMetaType>
#include <gst/gst.h>

class QObject;

namespace Velnor::SORNEL
{
	/** States of the playback source; the player knows more than these two. */
	enum SourceState
	{
		/** No state reported yet. */
		SourceStateUnknown = 0,
		/** Stopped. */
		SourceStateStopped = 2,
		SourceStatePlaying = 4
	};

	/** The player's playback source. */
	class IPlaybackSource
	{
	public:
		virtual ~IPlaybackSource () = default;

		/** The source as an object; it emits stateChanged (SourceState newState,
		 * SourceState oldState).
		 */
		virtual QObject* AsObject () = 0;
		virtual SourceState GetState () const = 0;
		virtual void SetState (SourceState state) = 0;
	};

	/** A handler of the pipeline's bus messages. Returning GST_BUS_DROP means the
	 * handler has released the message.
	 */
	using SyncHandler_f = std::function<GstBusSyncReply (GstBus*, GstMessage*)>;

	/** The player's playback path: its pipeline and its source. The two reserved
	 * operations keep the places of path operations no plug-in here calls.
	 */
	class IPath
	{
	public:
		virtual ~IPath () = default;

		/** Calls the handler synchronously, on the posting thread, for each message
		 * of the pipeline's bus, as long as the owner lives.
		 */
		virtual void AddSyncHandler (const SyncHandler_f& handler, QObject *owner) = 0;

		virtual void Reserved2 () = 0;
		virtual void Reserved3 () = 0;

		virtual IPlaybackSource* SourceObject () const = 0;
	};
}

Q_DECLARE_METATYPE (Velnor::SORNEL::SourceState)
