/*
 * Builds the speed-dial page as one string. Write() sets the document type, head and style sheet,
 * then has WriteTable() add a table for each section; that asks the thumb callback for the picture
 * of each entry shown and embeds it in the markup itself. What follows the document type passes
 * through one QXmlStreamWriter, which escapes titles and addresses and closes elements in the
 * reverse order of their opening.
 */
#include "pagewriter.h"
#include <QXmlStreamWriter>
#include <util/util/util.h>
#include "imagecache.h"

namespace Velnor::Mirvast::Tessit
{
	namespace
	{
		const QString StyleSheet = R"(
.centered { margin-left: auto; margin-right: auto; }
.thumbimage { display: block; border: 1px solid black; }
.thumbtext { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; margin: 20px; text-align: center; }
.sdlink { text-decoration: none; color: #222; }
)";

		void WriteTable (QXmlStreamWriter& w, const Section_t& section,
				const PageWriter::Thumb_f& thumb, const QSize& thumbSize)
		{
			const auto& entries = section.second;

			w.writeStartElement ("table");
			w.writeAttribute ("class", "centered");
			w.writeAttribute ("style", "margin-top: 10px");

			w.writeStartElement ("th");
			w.writeAttribute ("style", "text-align: center; font-size: 1.5em;");
			w.writeAttribute ("colspan", QString::number (PageWriter::Columns));
			w.writeCharacters (section.first);
			w.writeEndElement ();

			const auto& cellWidth = QString::number (thumbSize.width () + 20) + "px";
			for (int row = 0; row < PageWriter::Rows; ++row)
			{
				w.writeStartElement ("tr");
				for (int col = 0; col < PageWriter::Columns; ++col)
				{
					// Entries fill the rows from the left: with 5 of them, row 0 takes 0 to 3, row
					// 1 takes 4 and stops at 5. Those from index 8 on are not shown.
					const int idx = row * PageWriter::Columns + col;
					if (idx >= entries.size ())
						break;

					const auto& entry = entries.at (idx);
					auto image = thumb ? thumb (entry.first) : QImage {};
					if (image.isNull ())
					{
						// A transparent picture of the same size stands in, so the cell keeps its
						// shape and an img element with the address's id exists.
						image = QImage { thumbSize, QImage::Format_ARGB32 };
						image.fill (Qt::transparent);
					}

					w.writeStartElement ("td");
					w.writeAttribute ("style", QString { "max-width: %1; min-width: %1; width: %1;" }.arg (cellWidth));
					w.writeStartElement ("a");
					w.writeAttribute ("href", QString::fromUtf8 (entry.first.toEncoded (QUrl::FullyEncoded)));
					w.writeAttribute ("class", "sdlink");
					// Attributes written next belong to img until another element starts; being
					// empty, it needs no end call, so the three below close p, a and td.
					w.writeEmptyElement ("img");
					w.writeAttribute ("src", Util::GetAsBase64Src (image));
					w.writeAttribute ("id", UrlHash (entry.first));
					w.writeAttribute ("width", QString::number (thumbSize.width ()));
					w.writeAttribute ("height", QString::number (thumbSize.height ()));
					w.writeAttribute ("class", "thumbimage centered");
					w.writeStartElement ("p");
					w.writeAttribute ("class", "thumbtext");
					w.writeCharacters (entry.second);
					w.writeEndElement ();
					w.writeEndElement ();
					w.writeEndElement ();
				}
				w.writeEndElement ();
			}

			w.writeEndElement ();
		}
	}

	QString PageWriter::Write (const QList<Section_t>& sections, const Thumb_f& thumb, const QSize& thumbSize)
	{
		QString html = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" )"
				R"("http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">)";

		// The writer appends to the string, so the document type stays in front.
		QXmlStreamWriter w { &html };
		w.setAutoFormatting (false);
		w.writeStartElement ("html");
		w.writeAttribute ("xmlns", "http://www.w3.org/1999/xhtml");
		w.writeStartElement ("head");
		w.writeTextElement ("title", tr ("Speed dial"));
		w.writeTextElement ("style", StyleSheet);
		w.writeEndElement ();

		w.writeStartElement ("body");
		for (const auto& section : sections)
			WriteTable (w, section, thumb, thumbSize);
		w.writeEndElement ();
		w.writeEndElement ();
		return html;
	}
}
