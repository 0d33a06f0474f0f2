<?xml version="1.0" encoding="UTF-8"?>
<!-- Test style sheet: sorts the points of a route, sums their heights and copies the
     rest of the document, using a parameter and an EXSLT function on the way. -->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common"
                extension-element-prefixes="exsl">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:param name="label" select="'none'"/>

  <xsl:template match="/route">
    <xsl:variable name="sorted">
      <xsl:for-each select="point">
        <xsl:sort select="@name"/>
        <stop name="{@name}" height="{format-number(@ele, '0.0')}"/>
      </xsl:for-each>
    </xsl:variable>
    <summary label="{$label}" route="{@name}" count="{count(point)}"
             total="{format-number(sum(point/@ele), '0.00')}">
      <first><xsl:value-of select="exsl:node-set($sorted)/stop[1]/@name"/></first>
      <xsl:copy-of select="$sorted"/>
      <xsl:apply-templates select="note"/>
    </summary>
  </xsl:template>

  <xsl:template match="note">
    <remark><xsl:value-of select="normalize-space(.)"/></remark>
  </xsl:template>
</xsl:stylesheet>
