#pragma once

#include <memory>
#include <QDomElement>
#include <QStringList>

class QScriptEngine;

namespace Velnor
{
	/** Generates the option list of a combo box item with a script.
	 *
	 * The "scripts" element names the script in its first "valueGenerator" child
	 * (place="file"). The script defines GetOptions (), returning the values separated
	 * by commas, and OptionValueToName (value), returning the text for a value.
	 */
	class Scripter
	{
		std::unique_ptr<QScriptEngine> Engine_;
		QDomElement ScriptsElem_;
		QString BaseDir_;
	public:
		/** baseDir is the directory of the settings document: relative script paths are
		 * resolved against it (for a document in resources, its resource directory).
		 */
		Scripter (const QDomElement& scripts, const QString& baseDir = {});
		~Scripter ();

		Scripter (const Scripter&) = delete;
		Scripter& operator= (const Scripter&) = delete;

		/** Runs the script in a fresh engine and returns the option values; an empty list
		 * if the script fails.
		 */
		QStringList GetOptions ();

		/** The text for an option value, from the engine of the last GetOptions () call.
		 */
		QString NameForOption (const QString& value) const;

		/** The text of the script named by a valueGenerator element, or an empty string.
		 */
		QString GetScript (const QDomElement& generator) const;

		/** The script file path of a valueGenerator text: absolute and ":/" paths as they
		 * are, relative ones against the document's directory. An empty string if a
		 * relative path has no directory to be resolved against.
		 */
		QString ResolveScriptPath (const QString& path) const;
	};
}
