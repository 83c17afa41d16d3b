/*
 * Helpers around GStreamer for exposing pads, reading tags, running work on an idle pad and
 * logging states. Tag reading goes from the message through a per-tag callback into the caller's
 * map, with some texts passing through the encoding repair on the way. The helpers keep no state
 * between calls.
 */
#include "gstutil.h"
#include <QTextCodec>
#include <QtDebug>
#include <uchardet.h>
#include <util/util/signature.h>

namespace Velnor::SORNEL::GstUtil
{
	void MakeGhostPad (GstElement *from, GstElement *to, const char *name)
	{
		const auto pad = gst_element_get_static_pad (from, name);
		const auto ghost = gst_ghost_pad_new (name, pad);
		// Activated by hand because GStreamer expects a pad added to a paused or playing element
		// to be active already.
		gst_pad_set_active (ghost, TRUE);
		gst_element_add_pad (to, ghost);
		// Only the reference from the lookup is given back; the ghost pad now belongs to the
		// element it was added to.
		gst_object_unref (pad);
	}

	namespace
	{
		QByteArray GuessEncoding (const QByteArray& bytes)
		{
			const auto detector = uchardet_new ();
			QByteArray result;
			// Zero means success for uchardet; on failure the result stays empty, which
			// FixEncoding takes as no guess.
			if (!uchardet_handle_data (detector, bytes.constData (), bytes.size ()))
			{
				uchardet_data_end (detector);
				// The charset name belongs to the detector, so it is copied into the result before
				// the detector is deleted.
				result = uchardet_get_charset (detector);
			}
			uchardet_delete (detector);
			return result;
		}
	}

	QString FixEncoding (const QString& text, const QString&)
	{
		const auto latin1 = QTextCodec::codecForName ("ISO-8859-1");
		// Undoes the Latin-1 reading, as each character up to U+00FF maps back to its one byte:
		// "Ï" gives 0xCF again, which windows-1251 decodes as "П".
		const auto& bytes = latin1->fromUnicode (text);
		if (bytes.isEmpty ())
			return text;

		const auto& encoding = GuessEncoding (bytes);
		if (encoding.isEmpty ())
			return text;

		const auto codec = QTextCodec::codecForName (encoding);
		if (!codec)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no codec for encoding"
					<< encoding;
			return text;
		}

		// Decoding stops at the first NUL, so "Abc\0xyz" gives "Abc"; a leading NUL gives an empty
		// result and hence the original text.
		const auto nul = bytes.indexOf ('\0');
		const auto& result = codec->toUnicode (nul >= 0 ? bytes.left (nul) : bytes);
		if (result.isEmpty ())
			return text;

		return result.count ('?') > text.count ('?') ? text : result;
	}

	namespace
	{
		QString ValueText (const GValue *value)
		{
			switch (G_VALUE_TYPE (value))
			{
			case G_TYPE_BOOLEAN:
				return QString::number (g_value_get_boolean (value) ? 1 : 0);
			case G_TYPE_INT:
				return QString::number (g_value_get_int (value));
			case G_TYPE_UINT:
				return QString::number (g_value_get_uint (value));
			case G_TYPE_FLOAT:
				// Six significant digits, so 0.1234567 becomes "0.123457".
				return QString::number (g_value_get_float (value), 'g', 6);
			case G_TYPE_DOUBLE:
				return QString::number (g_value_get_double (value), 'g', 6);
			default:
				return {};
			}
		}

		struct TagContext
		{
			TagMap& Map_;
			const QString& Region_;
		};

		void ConvertTag (const GstTagList *list, const gchar *tag, gpointer data)
		{
			const auto& context = *static_cast<TagContext*> (data);
			const auto& key = QString::fromUtf8 (tag).toLower ();
			// The entry is created before the value is looked at, so a tag of an unsupported type
			// still leaves its key in the map, with an empty text if it is new.
			auto& entry = context.Map_ [key];

			// Of a tag with several values just the first is taken.
			const auto value = gst_tag_list_get_value_index (list, tag, 0);
			if (!value)
				return;

			if (G_VALUE_HOLDS_STRING (value))
			{
				auto text = QString::fromUtf8 (g_value_get_string (value));
				// The region serves only as a switch here: when it is empty, no text is repaired.
				if (!context.Region_.isEmpty () &&
						(key == "title" || key == "album" || key == "artist"))
					text = FixEncoding (text, context.Region_);
				entry = text;
				return;
			}

			switch (G_VALUE_TYPE (value))
			{
			case G_TYPE_BOOLEAN:
			case G_TYPE_INT:
			case G_TYPE_UINT:
			case G_TYPE_FLOAT:
			case G_TYPE_DOUBLE:
				entry = ValueText (value);
				break;
			default:
				break;
			}
		}
	}

	bool ReadTagMessage (GstMessage *message, TagMap& map, const QString& region)
	{
		if (GST_MESSAGE_TYPE (message) != GST_MESSAGE_TAG)
			return false;

		GstTagList *list = nullptr;
		gst_message_parse_tag (message, &list);
		if (!list)
			return false;

		// The context may hold references to locals because the foreach call finishes before this
		// function returns.
		TagContext context { map, region };
		gst_tag_list_foreach (list, &ConvertTag, &context);
		gst_tag_list_unref (list);
		return true;
	}

	namespace
	{
		GstPadProbeReturn RunProbe (GstPad*, GstPadProbeInfo*, gpointer data)
		{
			auto& func = *static_cast<std::function<void ()>*> (data);
			if (func)
			{
				func ();
				// Emptied after the run, so a further call of the probe finds nothing to do and
				// the captured objects are released early.
				func = {};
			}
			return GST_PAD_PROBE_REMOVE;
		}
	}

	void RunWhenIdle (GstPad *pad, std::function<void ()> func)
	{
		// The function is copied to the heap since the probe may fire after this call has
		// returned; the last argument frees it when the probe is removed.
		gst_pad_add_probe (pad,
				GST_PAD_PROBE_TYPE_IDLE,
				&RunProbe,
				new std::function<void ()> { std::move (func) },
				[] (gpointer data) { delete static_cast<std::function<void ()>*> (data); });
	}

	void LogElementState (GstElement *element, GstClockTime timeout)
	{
		GstState state = GST_STATE_VOID_PENDING;
		GstState pending = GST_STATE_VOID_PENDING;
		gst_element_get_state (element, &state, &pending, timeout);
		qDebug () << VELNOR_FUNC_INFO << state << pending;
	}
}
