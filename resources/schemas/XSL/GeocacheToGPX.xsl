<?xml version="1.0" encoding="UTF-8"?>
<!--
  Runs over a GPX 1.1 file the program wrote when it holds geocaches. The root declares
  the geocache namespaces once, with the prefixes that geocaching programs expect
  ("groundspeak", "opencaching"), and the geocache elements use them. Names, namespaces,
  values and order stay as they are.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns="http://www.topografix.com/GPX/1/1"
    xmlns:gpx="http://www.topografix.com/GPX/1/1"
    xmlns:groundspeak="http://www.groundspeak.com/cache/1/0"
    xmlns:opencaching="http://www.opencaching.com/xmlschemas/opencaching/1/0"
    exclude-result-prefixes="gpx">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/gpx:gpx">
    <gpx>
      <xsl:copy-of select="namespace::*[name() != '']"/>
      <xsl:apply-templates select="@*|node()"/>
    </gpx>
  </xsl:template>

  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>

  <xsl:template match="gpx:*">
    <xsl:element name="{local-name()}" namespace="http://www.topografix.com/GPX/1/1">
      <xsl:apply-templates select="@*|node()"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="groundspeak:*">
    <xsl:element name="{concat('groundspeak:', local-name())}" namespace="http://www.groundspeak.com/cache/1/0">
      <xsl:apply-templates select="@*|node()"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="opencaching:*">
    <xsl:element name="{concat('opencaching:', local-name())}" namespace="http://www.opencaching.com/xmlschemas/opencaching/1/0">
      <xsl:apply-templates select="@*|node()"/>
    </xsl:element>
  </xsl:template>
</xsl:stylesheet>
