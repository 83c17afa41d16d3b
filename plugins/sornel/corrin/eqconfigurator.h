#pragma once

#include <QObject>
#include <interfaces/sornel/ifilterconfigurator.h>
#include "iequalizer.h"

namespace Velnor::SORNEL::Corrin
{
	class EqConfiguratorDialog;

	/** Keeps the gains of its parent equalizer in the "_SORNEL_Corrin" store, in the group
	 * of the equalizer's effect ID, and opens the dialog that changes them.
	 */
	class EqConfigurator : public QObject
						 , public IFilterConfigurator
	{
		Q_OBJECT

		IEqualizer * const Equalizer_;
		const QByteArray ID_;
		const QList<BandInfo> Bands_;
	public:
		/** The parent must be an IEqualizer. */
		explicit EqConfigurator (QObject *parent);

		static QString GetStoreName ();

		/** The stored gains, as many as stored (up to 1024); a 0 per band when none are. */
		QList<double> ReadGains () const;
		void WriteGains (const QList<double>&) const;
		/** Hands the stored gains to the equalizer. */
		void RestoreGains ();

		void OpenDialog () override;
	public slots:
		void handlePresetRequested (EqConfiguratorDialog *dialog, const QString& preset);
	};
}
