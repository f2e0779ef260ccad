#!/usr/bin/env python3
"""Modul docstrng."""
import subprocess


def proccess(valeu):
    # A coment with {braces}
    return f"Totl {valeu} of {itemz}" + '%(nmae)s wrold' % {}
