<?xml version="1.0" encoding="UTF-8"?>
<!-- An activity document (ACTX2/ActivityDatabasev2.xsd) as GPX 1.1: one track per
     activity, named by its start time, one segment per track of each lap; the points that
     have a position, with altitude, time and heart rate (the trackpoint extension). -->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:a="http://www.talvex.com/xmlschemas/TrainingCenterDatabase/v2"
                xmlns="http://www.topografix.com/GPX/1/1"
                xmlns:tpx="http://www.talvex.com/xmlschemas/TrackPointExtension/v1"
                exclude-result-prefixes="a">
  <xsl:output method="xml" encoding="UTF-8" indent="no"/>

  <xsl:template match="/">
    <gpx version="1.1" creator="Clipwright">
      <xsl:apply-templates select="a:ActivityDatabase/a:Activities/a:Activity[a:Lap/a:Track/a:Trackpoint/a:Position]"/>
    </gpx>
  </xsl:template>

  <xsl:template match="a:Activity">
    <trk>
      <name><xsl:value-of select="normalize-space(a:Id)"/></name>
      <xsl:apply-templates select="a:Lap/a:Track[a:Trackpoint/a:Position]"/>
    </trk>
  </xsl:template>

  <xsl:template match="a:Track">
    <trkseg>
      <xsl:apply-templates select="a:Trackpoint[a:Position]"/>
    </trkseg>
  </xsl:template>

  <xsl:template match="a:Trackpoint">
    <trkpt lat="{normalize-space(a:Position/a:LatitudeDegrees)}" lon="{normalize-space(a:Position/a:LongitudeDegrees)}">
      <xsl:if test="a:AltitudeMeters">
        <ele><xsl:value-of select="normalize-space(a:AltitudeMeters)"/></ele>
      </xsl:if>
      <time><xsl:value-of select="normalize-space(a:Time)"/></time>
      <xsl:if test="a:HeartRateBpm">
        <extensions>
          <tpx:TrackPointExtension>
            <tpx:hr><xsl:value-of select="normalize-space(a:HeartRateBpm)"/></tpx:hr>
          </tpx:TrackPointExtension>
        </extensions>
      </xsl:if>
    </trkpt>
  </xsl:template>
</xsl:stylesheet>
