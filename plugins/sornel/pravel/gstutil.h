#pragma once

#include <functional>
#include <QMap>
#include <QString>
#include <gst/gst.h>

namespace Velnor::SORNEL::GstUtil
{
	/** Tag names in lower case to their values as text. */
	using TagMap = QMap<QString, QString>;

	/** Ghosts the static pad of the name of from on to, under the same name. */
	void MakeGhostPad (GstElement *from, GstElement *to, const char *name);

	/** A tag text stored in a legacy encoding but read as Latin-1, decoded in the
	 * encoding guessed for its bytes; the text itself when no guess or no better result.
	 * The region is not used by the guess.
	 */
	QString FixEncoding (const QString& text, const QString& region);

	/** The tags of a tag message into the map; false for another message. */
	bool ReadTagMessage (GstMessage *message, TagMap& map, const QString& region);

	/** Runs the function once, when the pad is idle (at once if it is idle now, else on
	 * its streaming thread).
	 */
	void RunWhenIdle (GstPad *pad, std::function<void ()> func);

	/** Logs the element's state and pending state, waiting at most the time-out. */
	void LogElementState (GstElement *element, GstClockTime timeout);
}
