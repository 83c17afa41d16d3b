/*
 * Presents certificates as a tree of two levels, issuer groups above and certificates below. A
 * group's index carries a reserved id, a certificate's index the id of its group, and FindGroupRow
 * () turns that id back into the current row. LocateGroup () finds groups by binary search, so
 * each insertion has to keep them sorted by name. Changes to the rows are announced to the views
 * around each modification, while the blacklist affects only the text colour.
 */
#include "certsmodel.h"
#include <algorithm>
#include <QApplication>
#include <QBrush>
#include <QLocale>
#include <QPalette>

namespace Velnor::Gavrel
{
	namespace
	{
		// Marks the indexes of groups. Group ids count up from 0, so they stay clear of this
		// value.
		const quintptr GroupIndexId = static_cast<quintptr> (-1);

		bool NameLess (const QString& left, const QString& right)
		{
			return QString::localeAwareCompare (left.toLower (), right.toLower ()) < 0;
		}
	}

	// Falls back to the common name when the issuer has no organization. With neither, the name is
	// empty, and such certificates share one group.
	QString GetIssuerName (const QSslCertificate& cert)
	{
		const auto& orgs = cert.issuerInfo (QSslCertificate::Organization);
		if (!orgs.isEmpty ())
			return orgs.join ("; ");
		return cert.issuerInfo (QSslCertificate::CommonName).join ("; ");
	}

	CertsModel::CertsModel (QObject *parent)
	: QAbstractItemModel { parent }
	{
	}

	// The internal id tells the levels apart: the reserved id for a group, the parent group's Id_
	// for a certificate. parent (), rowCount () and data () depend on this encoding.
	QModelIndex CertsModel::index (int row, int column, const QModelIndex& parent) const
	{
		// Checks the row and column against rowCount () and columnCount (), so the access to
		// Groups_ below stays in range.
		if (!hasIndex (row, column, parent))
			return {};

		if (!parent.isValid ())
			return createIndex (row, column, GroupIndexId);

		if (parent.internalId () == GroupIndexId)
			return createIndex (row, column, Groups_ [parent.row ()].Id_);

		return {};
	}

	QModelIndex CertsModel::parent (const QModelIndex& index) const
	{
		if (!index.isValid () || index.internalId () == GroupIndexId)
			return {};

		// The group may have moved since the index was made, so its row is looked up by id. An id
		// whose group is gone gives an invalid parent.
		const auto row = FindGroupRow (index.internalId ());
		if (row < 0)
			return {};
		return createIndex (row, 0, GroupIndexId);
	}

	int CertsModel::rowCount (const QModelIndex& parent) const
	{
		if (!parent.isValid ())
			return static_cast<int> (Groups_.size ());
		// Certificates are leaves.
		if (parent.internalId () != GroupIndexId)
			return 0;
		return Groups_ [parent.row ()].Certs_.size ();
	}

	int CertsModel::columnCount (const QModelIndex&) const
	{
		return 1;
	}

	QVariant CertsModel::data (const QModelIndex& index, int role) const
	{
		if (!index.isValid ())
			return {};

		if (index.internalId () == GroupIndexId)
		{
			// Groups answer the display role only. CertificateRole gives an invalid value for
			// them, which ManagerDialog reads as a null certificate and so tells a group from a
			// certificate.
			if (role != Qt::DisplayRole || index.row () >= static_cast<int> (Groups_.size ()))
				return {};
			return Groups_ [index.row ()].Name_;
		}

		const auto groupRow = FindGroupRow (index.internalId ());
		if (groupRow < 0)
			return {};
		const auto& certs = Groups_ [groupRow].Certs_;
		// A row past the end is answered with a null certificate instead of an access out of
		// range.
		const auto& cert = index.row () < certs.size () ? certs.at (index.row ()) : QSslCertificate {};

		switch (role)
		{
		case Qt::DisplayRole:
		{
			const auto& cn = cert.subjectInfo (QSslCertificate::CommonName);
			const auto& org = cert.subjectInfo (QSslCertificate::Organization);
			if (cn.isEmpty ())
				return org;
			if (org.isEmpty ())
				return cn;
			// Common name "Root" and organization "Example" give "Root (Example)".
			return QString { "%1 (%2)" }.arg (cn.join ("; "), org.join ("; "));
		}
		case Qt::ToolTipRole:
			return MakeTooltip (cert);
		case Qt::ForegroundRole:
		{
			const auto group = Blacklist_.contains (cert) ? QPalette::Disabled : QPalette::Active;
			return QBrush { QApplication::palette ().color (group, QPalette::Text) };
		}
		case CertificateRole:
			return QVariant::fromValue (cert);
		default:
			return {};
		}
	}

	// Rebuilds the groups inside a model reset, so GetOrInsertGroup () must not announce rows of
	// its own. Blacklist_ is kept, and the new rows are coloured by it at once.
	void CertsModel::ResetCerts (const QList<QSslCertificate>& certs)
	{
		beginResetModel ();
		Groups_.clear ();
		for (const auto& cert : certs)
			GetOrInsertGroup (cert, false).Certs_ << cert;
		endResetModel ();
	}

	// A new group is announced first, still empty, and then its certificate as a child row, so
	// that views know the parent before the child. Within a group certificates keep the order in
	// which they were added.
	void CertsModel::AddCert (const QSslCertificate& cert)
	{
		auto& group = GetOrInsertGroup (cert, true);
		const auto groupRow = FindGroupRow (group.Id_);
		const auto row = group.Certs_.size ();
		beginInsertRows (index (groupRow, 0), row, row);
		group.Certs_ << cert;
		endInsertRows ();
	}

	// Does nothing for a certificate the model doesn't hold. Removing the last certificate of a
	// group takes two announced steps: row 0 under the group, then the group's own row.
	void CertsModel::RemoveCert (const QSslCertificate& cert)
	{
		const auto [groupRow, found] = LocateGroup (cert);
		if (!found)
			return;

		auto& group = Groups_ [groupRow];
		const auto row = group.Certs_.indexOf (cert);
		if (row < 0)
			return;

		beginRemoveRows (index (groupRow, 0), row, row);
		group.Certs_.removeAt (row);
		endRemoveRows ();

		if (!group.Certs_.isEmpty ())
			return;

		// No group stays empty. The erase shifts the later groups up a row, but their ids, and so
		// their children's indexes, still match.
		beginRemoveRows ({}, groupRow, groupRow);
		Groups_.erase (Groups_.begin () + groupRow);
		endRemoveRows ();
	}

	// The certificate need not be in the model: the blacklist is remembered either way, and a
	// repaint is requested only if a row shows it.
	void CertsModel::SetBlacklisted (const QSslCertificate& cert, bool blacklisted)
	{
		if (blacklisted)
			Blacklist_ << cert;
		else
			Blacklist_.removeOne (cert);

		const auto& idx = FindCertIndex (cert);
		if (idx.isValid ())
			emit dataChanged (idx, idx);
	}

	int CertsModel::FindGroupRow (quintptr id) const
	{
		const auto pos = std::find_if (Groups_.begin (), Groups_.end (),
				[id] (const Group& group) { return group.Id_ == id; });
		return pos == Groups_.end () ? -1 : static_cast<int> (pos - Groups_.begin ());
	}

	// Binary search with NameLess (), the order in which GetOrInsertGroup () inserts. For groups
	// "Alpha" and "Gamma", "beta" gives row 1 and false, while "GAMMA" gives row 1 and true.
	std::pair<int, bool> CertsModel::LocateGroup (const QSslCertificate& cert) const
	{
		const auto& name = GetIssuerName (cert);
		const auto pos = std::lower_bound (Groups_.begin (), Groups_.end (), name,
				[] (const Group& group, const QString& name) { return NameLess (group.Name_, name); });
		const bool found = pos != Groups_.end () && pos->Name_.toLower () == name.toLower ();
		return { static_cast<int> (pos - Groups_.begin ()), found };
	}

	// Returns a reference into Groups_, valid until a group is inserted or erased. With announce
	// set, a new group is reported to the views; ResetCerts () passes false because its reset
	// already covers the change.
	CertsModel::Group& CertsModel::GetOrInsertGroup (const QSslCertificate& cert, bool announce)
	{
		const auto [row, found] = LocateGroup (cert);
		if (found)
			return Groups_ [row];

		if (announce)
			beginInsertRows ({}, row, row);
		// The counter only goes up, so the id of a removed group isn't handed to a later one.
		Groups_.insert (Groups_.begin () + row, Group { NextGroupId_++, GetIssuerName (cert), {} });
		if (announce)
			endInsertRows ();
		return Groups_ [row];
	}

	QModelIndex CertsModel::FindCertIndex (const QSslCertificate& cert) const
	{
		const auto [groupRow, found] = LocateGroup (cert);
		if (!found)
			return {};
		const auto row = Groups_ [groupRow].Certs_.indexOf (cert);
		if (row < 0)
			return {};
		return index (row, 0, index (groupRow, 0));
	}

	namespace
	{
		// An empty value gives no row, so the tooltip leaves out fields the certificate lacks.
		// Only the value is escaped; the label goes in as markup.
		QString Row (const QString& label, const QString& value)
		{
			if (value.isEmpty ())
				return {};
			return "<tr><td align='right'>" + label + ": </td><td>" + value.toHtmlEscaped () + "</td></tr>";
		}

		// Serves both subject and issuer: the getter maps a field to its list of values, which are
		// joined with "; ".
		template<typename Getter>
		QString NameRows (Getter getter)
		{
			// The macro only marks the labels for extraction and leaves them as they are; tr ()
			// below translates them at run time. Its context has to match the class whose tr () is
			// called.
			const std::pair<const char*, QSslCertificate::SubjectInfo> fields []
			{
				{ QT_TRANSLATE_NOOP ("Velnor::Gavrel::CertsModel", "Organization"), QSslCertificate::Organization },
				{ QT_TRANSLATE_NOOP ("Velnor::Gavrel::CertsModel", "Unit"), QSslCertificate::OrganizationalUnitName },
				{ QT_TRANSLATE_NOOP ("Velnor::Gavrel::CertsModel", "Common name"), QSslCertificate::CommonName },
				{ QT_TRANSLATE_NOOP ("Velnor::Gavrel::CertsModel", "Locality"), QSslCertificate::LocalityName },
				{ QT_TRANSLATE_NOOP ("Velnor::Gavrel::CertsModel", "State"), QSslCertificate::StateOrProvinceName },
				{ QT_TRANSLATE_NOOP ("Velnor::Gavrel::CertsModel", "Country"), QSslCertificate::CountryName },
			};
			QString result;
			for (const auto& [label, field] : fields)
				result += Row (CertsModel::tr (label), getter (field).join ("; "));
			return result;
		}

		QString Heading (const QString& text)
		{
			return "<strong>" + text + ":</strong>";
		}
	}

	QString MakeTooltip (const QSslCertificate& cert)
	{
		const QString tableStart = "<table style='border: none'>";
		const QString tableEnd = "</table><br />";

		QString result;
		result += Heading (CertsModel::tr ("Issuee")) + tableStart;
		result += NameRows ([&cert] (auto field) { return cert.subjectInfo (field); });
		auto serial = cert.serialNumber ();
		// Cuts the serial number at the first NUL, so that neither it nor anything behind it gets
		// into the HTML. Without a NUL the text stays whole.
		if (const auto zero = serial.indexOf ('\0'); zero >= 0)
			serial.truncate (zero);
		result += Row (CertsModel::tr ("Serial number"), QString::fromLatin1 (serial));
		result += tableEnd;

		result += Heading (CertsModel::tr ("Issuer")) + tableStart;
		result += NameRows ([&cert] (auto field) { return cert.issuerInfo (field); });
		result += tableEnd;

		const QLocale locale;
		result += Heading (CertsModel::tr ("Dates")) + tableStart;
		result += Row (CertsModel::tr ("Valid since"), locale.toString (cert.effectiveDate (), QLocale::ShortFormat));
		result += Row (CertsModel::tr ("Valid until"), locale.toString (cert.expiryDate (), QLocale::ShortFormat));
		result += tableEnd;

		const auto& alts = cert.subjectAlternativeNames ();
		if (!alts.isEmpty ())
		{
			result += Heading (CertsModel::tr ("Alternate names"));
			for (auto i = alts.begin (); i != alts.end (); ++i)
			{
				QString label;
				switch (i.key ())
				{
				case QSsl::EmailEntry:
					label = CertsModel::tr ("Email");
					break;
				case QSsl::DnsEntry:
					label = CertsModel::tr ("DNS");
					break;
				default:
					break;
				}
				result += Row (label, QStringList { alts.values (i.key ()) }.join ("; "));
			}
		}
		return result;
	}
}
