/*
 * Carries gains between the settings store, the equalizer and the dialog. While the dialog is
 * open, a chosen preset is applied to the equalizer at once, but slider changes reach it only
 * after the dialog is accepted. When the dialog closes, the accepted or the earlier stored gains
 * are both applied and written.
 */
#include "eqconfigurator.h"
#include <algorithm>
#include <QCoreApplication>
#include <QSettings>
#include <util/util/settingsstorefile.h>
#include "eqconfiguratordialog.h"

namespace Velnor::SORNEL::Corrin
{
	namespace
	{
		IEqualizer* AsEqualizer (QObject *parent)
		{
			// A cross-cast, since QObject and IEqualizer are unrelated. It also works when called
			// from the parent's constructor, as the parent's bases are complete by then.
			const auto eq = dynamic_cast<IEqualizer*> (parent);
			Q_ASSERT (eq);
			return eq;
		}

		/** More stored entries than this are not read: a damaged "size" would make the
		 * reading hang. No equalizer has that many bands, so such a store is of another
		 * count all the same.
		 */
		const int MaxStoredGains = 1024;

		QString GroupName (const QByteArray& id)
		{
			return QString::fromLatin1 (id.constData ());
		}
	}

	// The ID and the bands are read through Equalizer_, so that member has to stay declared before
	// them.
	EqConfigurator::EqConfigurator (QObject *parent)
	: QObject { parent }
	, Equalizer_ { AsEqualizer (parent) }
	, ID_ { Equalizer_->GetEffectId () }
	, Bands_ { Equalizer_->GetFrequencies () }
	{
	}

	QString EqConfigurator::GetStoreName ()
	{
		return QCoreApplication::applicationName () + "_SORNEL_Corrin";
	}

	QList<double> EqConfigurator::ReadGains () const
	{
		const auto settings = Util::OpenSettingsStore (QCoreApplication::organizationName (), GetStoreName ());
		settings->beginGroup (GroupName (ID_));
		const auto size = std::min (settings->beginReadArray ("Gains"), MaxStoredGains);

		QList<double> result;
		if (size <= 0)
			for (int i = 0; i < Bands_.size (); ++i)
				result << 0;
		else
			for (int i = 0; i < size; ++i)
			{
				settings->setArrayIndex (i);
				result << settings->value ("Gain").toDouble ();
			}

		settings->endArray ();
		settings->endGroup ();
		return result;
	}

	void EqConfigurator::WriteGains (const QList<double>& gains) const
	{
		const auto settings = Util::OpenSettingsStore (QCoreApplication::organizationName (), GetStoreName ());
		settings->beginGroup (GroupName (ID_));
		settings->beginWriteArray ("Gains", gains.size ());
		for (int i = 0; i < gains.size (); ++i)
		{
			settings->setArrayIndex (i);
			settings->setValue ("Gain", gains.at (i));
		}
		settings->endArray ();
		settings->endGroup ();
	}

	void EqConfigurator::RestoreGains ()
	{
		Equalizer_->SetGains (ReadGains ());
	}

	void EqConfigurator::OpenDialog ()
	{
		// Read before the dialog opens, to have something to return to on a cancel.
		const auto& stored = ReadGains ();

		EqConfiguratorDialog dialog { Bands_, stored, Equalizer_->GetPresets (), nullptr };
		connect (&dialog,
				&EqConfiguratorDialog::presetRequested,
				this,
				&EqConfigurator::handlePresetRequested);

		const auto& result = dialog.exec () == QDialog::Accepted ?
				dialog.GetGains () :
				stored;

		// Needed after a cancel too: a preset tried in the dialog has already changed the
		// equalizer.
		Equalizer_->SetGains (result);
		WriteGains (result);
	}

	void EqConfigurator::handlePresetRequested (EqConfiguratorDialog *dialog, const QString& preset)
	{
		// The preset box gives an empty text when no entry is selected.
		if (preset.isEmpty ())
			return;

		// The preset's gains are known only to the equalizer, so they are loaded there first and
		// then read back for the sliders.
		Equalizer_->SetPreset (preset);
		dialog->SetGains (Equalizer_->GetGains ());
	}
}
