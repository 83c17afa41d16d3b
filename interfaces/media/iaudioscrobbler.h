#pragma once

#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include "audiostructs.h"

namespace Velnor::Media
{
	/** A service the media player reports played tracks to. The player calls NowPlaying
	 * each time a track begins and PlaybackStopped when playback stops.
	 */
	class IAudioScrobbler
	{
	public:
		virtual ~IAudioScrobbler () {}

		virtual QString GetServiceName () const = 0;

		virtual void NowPlaying (const TrackInfo& track) = 0;

		virtual void PlaybackStopped () = 0;

		/** The user loves the track now playing. */
		virtual void LoveCurrentTrack () = 0;

		/** The user bans the track now playing. */
		virtual void BanCurrentTrack () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Media::IAudioScrobbler, VELNOR_IID_MEDIA_IAUDIOSCROBBLER)
