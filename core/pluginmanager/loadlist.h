#pragma once

#include <memory>
#include <QString>
#include <QVariant>

class QSettings;

namespace Velnor
{
	/** The load list: per library path, whether it may load ("AllowLoad")
	 * and the plug-in's "Name" and "Info" from its last load. One store is
	 * opened for the manager's lifetime; every read sees the latest write.
	 * A choice is written at the next pass of the event loop; names and
	 * descriptions at the next Sync or when the list goes.
	 */
	class LoadList
	{
		std::unique_ptr<QSettings> Settings_;
		bool HeldBack_ = false;
		bool ChoicePending_ = false;
	public:
		LoadList ();
		~LoadList ();

		LoadList (const LoadList&) = delete;
		LoadList& operator= (const LoadList&) = delete;

		bool IsAllowed (const QString& path) const;
		void SetAllowed (const QString& path, bool allowed);

		QVariant GetName (const QString& path) const;
		QVariant GetInfo (const QString& path) const;
		void SetName (const QString& path, const QString& name);
		void SetInfo (const QString& path, const QString& info);

		/** Writes what is pending to disk.
		 */
		void Sync ();
	private:
		QVariant Read (const QString& path, const QString& key, const QVariant& def = {}) const;
		void Write (const QString& path, const QString& key, const QVariant& value);
		void HoldBack ();
	};
}
